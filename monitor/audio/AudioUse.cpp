// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioUse.h"

#include <unordered_map>
#include <unordered_set>

namespace lullwick {

namespace {

// Process trees are shallow; a longer chain is a loop in what /proc told us.
constexpr int kMaxAncestors = 64;

} // namespace

std::map<std::string, AudioUse>
audioUseByApp(const QList<AudioStream>& streams, const QList<AudioInstance>& instances,
              const std::function<std::optional<qint32>(qint32)>& parentOf) {
    std::map<std::string, AudioUse> uses;
    std::unordered_map<qint32, const std::string*> byProcess;
    std::unordered_set<std::string> running;
    for (const AudioInstance& instance : instances) {
        if (instance.processIdentifier > 0) {
            byProcess.emplace(instance.processIdentifier, &instance.bundleIdentifier);
        }
        running.insert(instance.bundleIdentifier);
    }
    for (const AudioStream& stream : streams) {
        if (!stream.capture && stream.corked) {
            continue;
        }
        const std::string* owner = nullptr;
        qint32 process = stream.processIdentifier;
        for (int depth = 0; process > 1 && depth < kMaxAncestors && owner == nullptr; ++depth) {
            const auto found = byProcess.find(process);
            if (found != byProcess.end()) {
                owner = found->second;
                break;
            }
            process = parentOf(process).value_or(0);
        }
        // A sandboxed app's stream comes from a process the sandbox may hide; its app ID is
        // what the sandbox vouches for.
        std::string sandboxed;
        if (owner == nullptr && !stream.applicationId.isEmpty()) {
            sandboxed = stream.applicationId.toStdString();
            if (running.count(sandboxed) != 0) {
                owner = &sandboxed;
            }
        }
        if (owner == nullptr) {
            continue;
        }
        AudioUse& use = uses[*owner];
        if (stream.capture) {
            use.recording = true;
        } else {
            use.playing = true;
        }
    }
    return uses;
}

} // namespace lullwick
