// SPDX-License-Identifier: GPL-3.0-or-later
// A sound client the tests drive: plays silence or records, and corks or uncorks its stream
// when told on stdin ("cork", "uncork"). Prints "ready" once its stream runs and "corked N"
// after each change took effect; ends when stdin closes.
#include <cstdio>
#include <cstring>
#include <pulse/pulseaudio.h>
#include <string>
#include <unistd.h>

namespace {

// Runs stdin and the PulseAudio connection on one main loop, whose callbacks share these globals
// on a single thread and so need no lock. A ready context creates the stream, a ready stream is
// announced on stdout, and from then on lines from stdin change its corked state. The exit code is
// 0 when stdin ends and 1 when the context or stream fails.
pa_mainloop* loop = nullptr;
pa_stream* stream = nullptr;
bool capture = false;
std::string pending;

void say(const char* text) {
    std::printf("%s\n", text);
    // Stdout is fully buffered when it is a pipe, so without the flush a waiting test would not
    // see the line.
    std::fflush(stdout);
}

// The requested state travels in userdata: non-null means corked, null means uncorked. A failed
// operation prints nothing.
void onCorked(pa_stream*, int success, void* userdata) {
    if (success != 0) {
        say(userdata != nullptr ? "corked 1" : "corked 0");
    }
}

void onWritable(pa_stream* s, size_t bytes, void*) {
    void* data = nullptr;
    // The call may change `bytes` to the size of the buffer it hands out, so the fill and the
    // write must use the updated value. Zero bytes are silence in the signed 16-bit format.
    if (pa_stream_begin_write(s, &data, &bytes) == 0 && data != nullptr) {
        std::memset(data, 0, bytes);
        pa_stream_write(s, data, bytes, nullptr, 0, PA_SEEK_RELATIVE);
    }
}

void onReadable(pa_stream* s, size_t, void*) {
    const void* data = nullptr;
    size_t bytes = 0;
    // A fragment has to be dropped before the next can be peeked. A null `data` with a non-zero
    // size is a hole in the recording and is dropped likewise; size zero means nothing was peeked,
    // and then dropping is not allowed.
    while (pa_stream_readable_size(s) > 0 && pa_stream_peek(s, &data, &bytes) == 0 && bytes > 0) {
        pa_stream_drop(s);
    }
}

void onStreamState(pa_stream* s, void*) {
    if (pa_stream_get_state(s) == PA_STREAM_READY) {
        say("ready");
    } else if (pa_stream_get_state(s) == PA_STREAM_FAILED) {
        pa_mainloop_quit(loop, 1);
    }
}

void onContextState(pa_context* context, void*) {
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY: {
        // One channel of 16-bit samples at 8000 Hz comes to 16000 bytes per second.
        const pa_sample_spec spec{PA_SAMPLE_S16LE, 8000, 1};
        stream = pa_stream_new(context, capture ? "test capture" : "test tone", &spec, nullptr);
        pa_stream_set_state_callback(stream, onStreamState, nullptr);
        if (capture) {
            pa_stream_set_read_callback(stream, onReadable, nullptr);
            pa_stream_connect_record(stream, nullptr, nullptr, PA_STREAM_NOFLAGS);
        } else {
            pa_stream_set_write_callback(stream, onWritable, nullptr);
            pa_stream_connect_playback(stream, nullptr, nullptr, PA_STREAM_NOFLAGS, nullptr,
                                       nullptr);
        }
        break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        pa_mainloop_quit(loop, 1);
        break;
    default:
        break;
    }
}

void onStdin(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void*) {
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) {
        pa_mainloop_quit(loop, 0);
        return;
    }
    // A read may end in the middle of a line, so the rest is kept: "cor" followed by "k\nuncork\n"
    // yields "cork" and then "uncork".
    pending.append(buffer, static_cast<size_t>(n));
    for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        // A command that arrives before the context is ready finds no stream and is dropped, not
        // queued.
        if (stream != nullptr && (line == "cork" || line == "uncork")) {
            const bool cork = line == "cork";
            pa_operation* op = pa_stream_cork(stream, cork ? 1 : 0, onCorked,
                                              cork ? reinterpret_cast<void*>(1) : nullptr);
            if (op != nullptr) {
                // This gives up the caller's reference alone; onCorked still runs when the server
                // replies.
                pa_operation_unref(op);
            }
        }
    }
}

} // namespace

int main(int argc, char* argv[]) {
    capture = argc > 1 && std::strcmp(argv[1], "capture") == 0;
    loop = pa_mainloop_new();
    pa_mainloop_api* api = pa_mainloop_get_api(loop);
    api->io_new(api, STDIN_FILENO, PA_IO_EVENT_INPUT, onStdin, nullptr);
    pa_context* context = pa_context_new(api, "lullwick-audio-client");
    pa_context_set_state_callback(context, onContextState, nullptr);
    // The null server name lets libpulse take the address from PULSE_SERVER, and the flag keeps it
    // from launching a server of its own when none answers.
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        return 1;
    }
    int result = 0;
    pa_mainloop_run(loop, &result);
    return result;
}
