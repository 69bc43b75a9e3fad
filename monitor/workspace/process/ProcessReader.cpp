// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessReader.h"

#include <QByteArray>
#include <QHash>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace lullwick::ProcessReader {

namespace {

struct FileText {
    std::optional<std::string> text;
};

/// Reads a whole /proc file with plain system calls: these files report no size, and the
/// benchmark walks hundreds of them per estimate.
FileText readProcFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {std::nullopt};
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            ::close(fd);
            return {std::nullopt};
        }
        if (got == 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return {std::move(text)};
}

std::string procPath(qint32 pid, const char* leaf) {
    return "/proc/" + std::to_string(pid) + "/" + leaf;
}

template <class Int> std::optional<Int> parseNumber(std::string_view text) {
    Int value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end == text.data()) {
        return std::nullopt;
    }
    return value;
}

/// The kB figure of a "Name:   123 kB" line, in bytes; none when the line is absent.
std::optional<quint64> kilobytesField(std::string_view text, std::string_view name) {
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (line.size() <= name.size() || !line.starts_with(name) || line[name.size()] != ':') {
            continue;
        }
        line.remove_prefix(name.size() + 1);
        const size_t digits = line.find_first_not_of(" \t");
        if (digits == std::string_view::npos) {
            return std::nullopt;
        }
        const auto kb = parseNumber<quint64>(line.substr(digits));
        if (!kb) {
            return std::nullopt;
        }
        return *kb * 1024;
    }
    return std::nullopt;
}

std::string_view view(QByteArrayView text) {
    return {text.data(), static_cast<size_t>(text.size())};
}

/// The real user id of a status text.
std::optional<uid_t> ownerFromStatus(std::string_view text) {
    const size_t at = text.find("\nUid:");
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest = text.substr(at + 5);
    const size_t digits = rest.find_first_not_of(" \t");
    if (digits == std::string_view::npos) {
        return std::nullopt;
    }
    return parseNumber<uid_t>(rest.substr(digits));
}

} // namespace

std::optional<quint64> footprintFromSmapsRollup(QByteArrayView text) {
    const std::string_view t = view(text);
    const auto anon = kilobytesField(t, "Pss_Anon");
    if (!anon) {
        return std::nullopt;
    }
    return *anon + kilobytesField(t, "Pss_Shmem").value_or(0) +
           kilobytesField(t, "SwapPss").value_or(0);
}

std::optional<quint64> footprintFromStatus(QByteArrayView text) {
    const std::string_view t = view(text);
    const auto anon = kilobytesField(t, "RssAnon");
    if (!anon) {
        return std::nullopt;
    }
    return *anon + kilobytesField(t, "VmSwap").value_or(0);
}

std::optional<qint32> parentFromStat(QByteArrayView text) {
    const std::string_view t = view(text);
    // "pid (comm) state ppid ...": comm is free text, so only the last ')' ends it.
    const size_t close = t.rfind(')');
    if (close == std::string_view::npos || t.find('(') > close) {
        return std::nullopt;
    }
    std::string_view rest = t.substr(close + 1);
    if (rest.size() < 4 || rest[0] != ' ' || rest[2] != ' ') {
        return std::nullopt;
    }
    rest.remove_prefix(3);
    const auto parent = parseNumber<qint32>(rest.substr(0, rest.find(' ')));
    if (!parent || *parent < 0) {
        return std::nullopt;
    }
    return parent;
}

std::optional<quint64> memoryFootprint(qint32 processIdentifier) {
    if (processIdentifier <= 0) {
        return std::nullopt;
    }
    const FileText rollup = readProcFile(procPath(processIdentifier, "smaps_rollup"));
    if (rollup.text) {
        if (auto figure = footprintFromSmapsRollup(QByteArrayView(*rollup.text))) {
            return figure;
        }
    }
    const FileText status = readProcFile(procPath(processIdentifier, "status"));
    if (!status.text) {
        return std::nullopt;
    }
    // status stays world-readable where smaps_rollup is not; a process of another user must
    // not be measured through that back door.
    if (::getuid() != 0 && ownerFromStatus(*status.text) != ::getuid()) {
        return std::nullopt;
    }
    return footprintFromStatus(QByteArrayView(*status.text));
}

namespace {

/// Every process's children, from one pass over /proc.
QHash<qint32, QList<qint32>> scanParents() {
    QHash<qint32, QList<qint32>> children;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) {
        return children;
    }
    while (const dirent* item = ::readdir(proc)) {
        const auto pid = parseNumber<qint32>(item->d_name);
        if (!pid || *pid <= 0 || std::to_string(*pid) != item->d_name) {
            continue;
        }
        const FileText stat = readProcFile(procPath(*pid, "stat"));
        if (!stat.text) {
            continue;
        }
        if (const auto parent = parentFromStat(QByteArrayView(*stat.text))) {
            children[*parent].append(*pid);
        }
    }
    ::closedir(proc);
    for (QList<qint32>& list : children) {
        std::sort(list.begin(), list.end());
    }
    return children;
}

} // namespace

QList<qint32> childProcessIdentifiersByScan(qint32 processIdentifier) {
    // An estimate walks a whole tree at once, asking for each process in turn; one pass over
    // /proc per question costs seconds for a few hundred processes, so a pass is reused for
    // a moment. Processes started within that moment are missed, which an estimate can bear.
    using Clock = std::chrono::steady_clock;
    static Clock::time_point scannedAt;
    static QHash<qint32, QList<qint32>> snapshot;
    const Clock::time_point now = Clock::now();
    if (snapshot.isEmpty() || now - scannedAt > std::chrono::milliseconds(100)) {
        snapshot = scanParents();
        scannedAt = now;
    }
    return snapshot.value(processIdentifier);
}

QList<qint32> childProcessIdentifiers(qint32 processIdentifier) {
    if (processIdentifier <= 0) {
        return {};
    }
    DIR* tasks = ::opendir(procPath(processIdentifier, "task").c_str());
    if (tasks == nullptr) {
        return {}; // ended, or never was
    }
    QList<qint32> children;
    bool readAny = false;
    bool missedAny = false;
    while (const dirent* item = ::readdir(tasks)) {
        if (item->d_name[0] == '.') {
            continue;
        }
        const FileText text =
            readProcFile(procPath(processIdentifier, "task/") + item->d_name + "/children");
        if (!text.text) {
            missedAny = true;
            continue;
        }
        readAny = true;
        std::string_view rest = *text.text;
        while (!rest.empty()) {
            const size_t start = rest.find_first_not_of(' ');
            if (start == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(start);
            const size_t end = std::min(rest.find(' '), rest.size());
            if (const auto pid = parseNumber<qint32>(rest.substr(0, end))) {
                if (!children.contains(*pid)) {
                    children.append(*pid);
                }
            }
            rest.remove_prefix(end);
        }
    }
    ::closedir(tasks);
    // Kernels built without CONFIG_PROC_CHILDREN have no children files at all.
    if (!readAny || missedAny) {
        return childProcessIdentifiersByScan(processIdentifier);
    }
    std::sort(children.begin(), children.end());
    return children;
}

} // namespace lullwick::ProcessReader
