// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcTerminalJobs.h"

#include <QHash>
#include <array>
#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace lullwick {

namespace {

// Reads until end of file instead of trusting a size, since files under /proc report none. An
// empty file gives an empty string, not none, and runsCommand depends on that difference: an empty
// children file means no children, while an unreadable one leads to a scan.
std::optional<std::string> readFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string text;
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0) {
            // A signal can interrupt the read before any data arrives; the descriptor is still
            // good, so the read is repeated.
            if (errno == EINTR) {
                continue;
            }
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        text.append(buffer.data(), static_cast<std::size_t>(got));
    }
    ::close(fd);
    return text;
}

// Succeeds only when the whole text is one number that fits Int. "12" gives 12, while "", "12x",
// "+12" and a value out of range give none. The scan of the process root relies on this to pass
// over entries such as "self".
template <class Int> std::optional<Int> parseNumber(std::string_view text) {
    Int value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

/// The space-separated fields after the command name: state, parent, group, session, terminal,
/// foreground group, …
std::vector<std::string_view> fieldsAfterName(std::string_view text) {
    // The name may itself hold parentheses, so the last ')' ends it: "12 (a) b) S 1 12 12 34816
    // 40" yields S, 1, 12, 12, 34816, 40. A missing '(' is caught too, because npos is greater
    // than any position. The views returned point into the caller's text, which must outlive them.
    const std::size_t close = text.rfind(')');
    if (close == std::string_view::npos || text.find('(') > close) {
        return {};
    }
    std::vector<std::string_view> fields;
    std::string_view rest = text.substr(close + 1);
    while (fields.size() < 6) {
        const std::size_t start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(start);
        // Without a further separator the search gives npos; the minimum turns that into the rest
        // of the text, so remove_prefix never goes past the end.
        const std::size_t end = std::min(rest.find_first_of(" \n"), rest.size());
        fields.push_back(rest.substr(0, end));
        rest.remove_prefix(end);
    }
    return fields;
}

// Takes the ids of a children file, as "12 15 " gives 12 and 15. Words that are not positive
// numbers are left out without ending the loop.
std::vector<qint32> numbersOf(std::string_view text) {
    std::vector<qint32> numbers;
    while (!text.empty()) {
        const std::size_t start = text.find_first_not_of(" \n");
        if (start == std::string_view::npos) {
            break;
        }
        text.remove_prefix(start);
        const std::size_t end = std::min(text.find_first_of(" \n"), text.size());
        if (const auto number = parseNumber<qint32>(text.substr(0, end)); number && *number > 0) {
            numbers.push_back(*number);
        }
        text.remove_prefix(end);
    }
    return numbers;
}

} // namespace

ProcTerminalJobs::ProcTerminalJobs(QString procRoot) : root_(procRoot.toStdString()) {}

std::optional<ProcTerminalJobs::TerminalStat>
ProcTerminalJobs::terminalFromStat(QByteArrayView text) {
    const std::vector<std::string_view> fields =
        fieldsAfterName(std::string_view(text.data(), static_cast<std::size_t>(text.size())));
    // All six fields must be there before they are indexed, and the state must be a single letter.
    // The numbers are copied into the result, so it does not depend on the text afterwards.
    if (fields.size() < 6 || fields[0].size() != 1) {
        return std::nullopt;
    }
    const auto group = parseNumber<qint32>(fields[2]);
    const auto session = parseNumber<qint32>(fields[3]);
    const auto terminal = parseNumber<qint64>(fields[4]);
    const auto foreground = parseNumber<qint32>(fields[5]);
    if (!group || !session || !terminal || !foreground) {
        return std::nullopt;
    }
    return TerminalStat{*group, *session, *terminal, *foreground};
}

// For /dev/pts/0 the number is 34816, and 34816 >> 8 is 136, so it counts; tty1 is 1025, which
// gives 4 and does not. The mask drops the high bits of the minor number, which lie above the
// major.
bool ProcTerminalJobs::isPseudoTerminal(qint64 terminal) {
    // The kernel's encoding: the major number in bits 8 to 19; /dev/pts/N has majors 136-143.
    const qint64 major = (terminal >> 8) & 0xfff;
    return major >= 136 && major <= 143;
}

// A shell at its prompt leads its session and holds the foreground itself, so with session 40 and
// foreground group 40 this is false. Once it starts a job in group 57, the shell's own stat shows
// 57 against 40 and the answer is true. Zero and -1 mean no foreground group.
bool ProcTerminalJobs::showsForegroundCommand(const TerminalStat& process, qint64 ownTerminal) {
    // A terminal the app was started from is not its own: a program run from a shell is that
    // shell's job, not one running in the app.
    return isPseudoTerminal(process.terminal) && process.terminal != ownTerminal &&
           process.foregroundGroup > 0 && process.foregroundGroup != process.session;
}

// Walks the descendants of each given process and stops at the first that shows a foreground
// command. The given processes are not tested themselves; their terminal is what the descendants
// are compared with.
bool ProcTerminalJobs::runsCommand(const QList<qint32>& processIdentifiers) const {
    const auto stat = [this](qint32 pid) -> std::optional<TerminalStat> {
        const std::optional<std::string> text =
            readFile(root_ + "/" + std::to_string(pid) + "/stat");
        if (!text) {
            return std::nullopt;
        }
        return terminalFromStat(QByteArrayView(text->data(), static_cast<qsizetype>(text->size())));
    };
    // Without children files (kernels built without them), one pass over every process's
    // parent, made only when first needed.
    std::optional<QHash<qint32, std::vector<qint32>>> scanned;
    // Turns each process's parent field into a map from parent to children. Processes that end
    // during the pass cannot be read and are left out.
    const auto scan = [this]() {
        QHash<qint32, std::vector<qint32>> children;
        DIR* folder = ::opendir(root_.c_str());
        if (folder == nullptr) {
            return children;
        }
        while (const dirent* item = ::readdir(folder)) {
            const auto pid = parseNumber<qint32>(item->d_name);
            if (!pid || *pid <= 0) {
                continue;
            }
            const std::optional<std::string> text = readFile(root_ + "/" + item->d_name + "/stat");
            if (!text) {
                continue;
            }
            const std::vector<std::string_view> fields = fieldsAfterName(*text);
            if (fields.size() >= 2) {
                if (const auto parent = parseNumber<qint32>(fields[1])) {
                    children[*parent].push_back(*pid);
                }
            }
        }
        ::closedir(folder);
        return children;
    };
    // Each thread's children file lists only the children that thread started, so the lists of all
    // threads are joined. If one could not be read, the partial result is dropped for the scan's.
    // A task folder that cannot be opened gives no children, without a scan.
    const auto children = [&](qint32 pid) {
        std::vector<qint32> found;
        const std::string tasks = root_ + "/" + std::to_string(pid) + "/task";
        DIR* folder = ::opendir(tasks.c_str());
        if (folder == nullptr) {
            return found;
        }
        bool missed = false;
        bool readAny = false;
        while (const dirent* item = ::readdir(folder)) {
            if (item->d_name[0] == '.') {
                continue;
            }
            const std::optional<std::string> text =
                readFile(tasks + "/" + item->d_name + "/children");
            if (!text) {
                missed = true;
                continue;
            }
            readAny = true;
            const std::vector<qint32> numbers = numbersOf(*text);
            found.insert(found.end(), numbers.begin(), numbers.end());
        }
        ::closedir(folder);
        if (!readAny || missed) {
            if (!scanned) {
                scanned = scan();
            }
            return scanned->value(pid);
        }
        return found;
    };

    // Holds given processes and descendants alike, across all roots, so duplicates and overlapping
    // trees are walked once. Its size is also what counts against processLimit.
    std::unordered_set<qint32> visited;
    for (const qint32 root : processIdentifiers) {
        if (root <= 0 || !visited.insert(root).second) {
            continue;
        }
        const std::optional<TerminalStat> own = stat(root);
        if (!own) {
            continue;
        }
        std::vector<qint32> work = children(root);
        while (!work.empty()) {
            // The limit covers the whole question, not each root: reaching it answers false even
            // with processes left to look at.
            if (visited.size() >= static_cast<std::size_t>(processLimit)) {
                return false;
            }
            const qint32 pid = work.back();
            work.pop_back();
            if (!visited.insert(pid).second) {
                continue;
            }
            if (const std::optional<TerminalStat> process = stat(pid)) {
                if (showsForegroundCommand(*process, own->terminal)) {
                    return true;
                }
            }
            // Children are followed even when this process's own stat could not be read or showed
            // no command.
            const std::vector<qint32> below = children(pid);
            work.insert(work.end(), below.begin(), below.end());
        }
    }
    return false;
}

} // namespace lullwick
