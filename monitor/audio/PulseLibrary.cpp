// SPDX-License-Identifier: GPL-3.0-or-later
// The sound server's client library, opened the first time Lullwick asks the server anything.
// Linked into the program, it and the sound file and codec libraries it needs would be loaded
// before the tray icon can show, adding milliseconds to every start. Each of its functions
// that Lullwick calls is defined here and passes the call on; without the library every call
// fails as it would without a server, and Lullwick runs on without sound.

#include <cstring>
#include <dlfcn.h>
#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/operation.h>
#include <pulse/proplist.h>
#include <pulse/subscribe.h>

namespace {

void* library() {
    static void* const handle = ::dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
    return handle;
}

// The library's own function of that name; null without the library.
template <class Function> Function symbol(const char* name) {
    void* const handle = library();
    void* const address = handle != nullptr ? ::dlsym(handle, name) : nullptr;
    Function function = nullptr;
    static_assert(sizeof(function) == sizeof(address));
    std::memcpy(&function, &address, sizeof(function));
    return function;
}

} // namespace

extern "C" {

pa_proplist* pa_proplist_new() {
    static const auto call = symbol<decltype(&pa_proplist_new)>("pa_proplist_new");
    return call != nullptr ? call() : nullptr;
}

int pa_proplist_sets(pa_proplist* p, const char* key, const char* value) {
    static const auto call = symbol<decltype(&pa_proplist_sets)>("pa_proplist_sets");
    return call != nullptr && p != nullptr ? call(p, key, value) : -1;
}

const char* pa_proplist_gets(const pa_proplist* p, const char* key) {
    static const auto call = symbol<decltype(&pa_proplist_gets)>("pa_proplist_gets");
    return call != nullptr && p != nullptr ? call(p, key) : nullptr;
}

void pa_proplist_free(pa_proplist* p) {
    static const auto call = symbol<decltype(&pa_proplist_free)>("pa_proplist_free");
    if (call != nullptr && p != nullptr) {
        call(p);
    }
}

pa_context* pa_context_new_with_proplist(pa_mainloop_api* mainloop, const char* name,
                                         const pa_proplist* proplist) {
    static const auto call =
        symbol<decltype(&pa_context_new_with_proplist)>("pa_context_new_with_proplist");
    return call != nullptr ? call(mainloop, name, proplist) : nullptr;
}

// The calls below take a context, which exists only when the library was opened.

void pa_context_set_state_callback(pa_context* c, pa_context_notify_cb_t cb, void* userdata) {
    static const auto call =
        symbol<decltype(&pa_context_set_state_callback)>("pa_context_set_state_callback");
    call(c, cb, userdata);
}

void pa_context_set_subscribe_callback(pa_context* c, pa_context_subscribe_cb_t cb,
                                       void* userdata) {
    static const auto call =
        symbol<decltype(&pa_context_set_subscribe_callback)>("pa_context_set_subscribe_callback");
    call(c, cb, userdata);
}

int pa_context_connect(pa_context* c, const char* server, pa_context_flags_t flags,
                       const pa_spawn_api* api) {
    static const auto call = symbol<decltype(&pa_context_connect)>("pa_context_connect");
    return call(c, server, flags, api);
}

void pa_context_disconnect(pa_context* c) {
    static const auto call = symbol<decltype(&pa_context_disconnect)>("pa_context_disconnect");
    call(c);
}

void pa_context_unref(pa_context* c) {
    static const auto call = symbol<decltype(&pa_context_unref)>("pa_context_unref");
    call(c);
}

pa_context_state_t pa_context_get_state(const pa_context* c) {
    static const auto call = symbol<decltype(&pa_context_get_state)>("pa_context_get_state");
    return call(c);
}

pa_operation* pa_context_subscribe(pa_context* c, pa_subscription_mask_t m,
                                   pa_context_success_cb_t cb, void* userdata) {
    static const auto call = symbol<decltype(&pa_context_subscribe)>("pa_context_subscribe");
    return call(c, m, cb, userdata);
}

void pa_operation_unref(pa_operation* o) {
    static const auto call = symbol<decltype(&pa_operation_unref)>("pa_operation_unref");
    call(o);
}

pa_operation* pa_context_get_sink_input_info_list(pa_context* c, pa_sink_input_info_cb_t cb,
                                                  void* userdata) {
    static const auto call = symbol<decltype(&pa_context_get_sink_input_info_list)>(
        "pa_context_get_sink_input_info_list");
    return call(c, cb, userdata);
}

pa_operation* pa_context_get_sink_input_info(pa_context* c, uint32_t idx,
                                             pa_sink_input_info_cb_t cb, void* userdata) {
    static const auto call =
        symbol<decltype(&pa_context_get_sink_input_info)>("pa_context_get_sink_input_info");
    return call(c, idx, cb, userdata);
}

pa_operation* pa_context_get_source_output_info_list(pa_context* c, pa_source_output_info_cb_t cb,
                                                     void* userdata) {
    static const auto call = symbol<decltype(&pa_context_get_source_output_info_list)>(
        "pa_context_get_source_output_info_list");
    return call(c, cb, userdata);
}

pa_operation* pa_context_get_source_output_info(pa_context* c, uint32_t idx,
                                                pa_source_output_info_cb_t cb, void* userdata) {
    static const auto call =
        symbol<decltype(&pa_context_get_source_output_info)>("pa_context_get_source_output_info");
    return call(c, idx, cb, userdata);
}

} // extern "C"
