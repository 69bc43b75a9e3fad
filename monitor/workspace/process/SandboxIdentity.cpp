// SPDX-License-Identifier: GPL-3.0-or-later
#include "SandboxIdentity.h"

#include "monitor/files/BoundedFile.h"

#include <QByteArray>
#include <QList>

namespace lullwick::SandboxIdentity {

namespace {

// Both files are a few hundred bytes; the cap keeps an odd sandbox from costing much.
constexpr qint64 kMaxFileSize = 64 * 1024;

// The app's own root holds .flatpak-info: what stands there may be a pipe or a device.
std::optional<QByteArray> readSmallFile(const QString& path) {
    return BoundedFile::read(path, kMaxFileSize).bytes;
}

// Accepts 1 to 255 ASCII letters, digits, dots, underscores and hyphens. Slashes, spaces and
// control characters are refused, so neither parser returns an ID containing them.
bool isValidAppId(QByteArrayView id) {
    if (id.isEmpty() || id.size() > 255) {
        return false;
    }
    for (char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!ok) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<QString> appIdFromFlatpakInfo(QByteArrayView text) {
    bool inApplication = false;
    for (const QByteArray& rawLine : QByteArray(text.data(), text.size()).split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[')) {
            // Any group header updates the flag, so a "name" key in another group is not taken for
            // the app's.
            inApplication = line == "[Application]";
            continue;
        }
        if (!inApplication) {
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (equals < 0 || line.left(equals).trimmed() != "name") {
            continue;
        }
        const QByteArray value = line.mid(equals + 1).trimmed();
        // The first "name" in the group decides: an invalid value ends the search with none
        // instead of trying later lines.
        if (isValidAppId(value)) {
            return QString::fromUtf8(value);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> appIdFromCgroup(QByteArrayView text) {
    for (const QByteArray& line : QByteArray(text.data(), text.size()).split('\n')) {
        for (const QByteArray& component : line.split('/')) {
            if (!component.startsWith("snap.")) {
                continue;
            }
            // The search starts at 5, just past "snap.". In "snap.foo.bar.scope" the next dot is
            // at 8, so the name is the 3 characters "foo". A component without a second dot is
            // passed over, and so is one whose name is empty or invalid.
            const qsizetype end = component.indexOf('.', 5);
            if (end < 0) {
                continue;
            }
            const QByteArray name = component.mid(5, end - 5);
            if (isValidAppId(name)) {
                return QString::fromUtf8(name);
            }
        }
    }
    return std::nullopt;
}

// The flatpak record is asked first. If it is missing, unreadable or yields no valid ID, the
// cgroup text decides, so an ordinary process goes through both steps before the answer is none.
std::optional<QString> appIdOfProcess(qint32 processIdentifier) {
    if (processIdentifier <= 0) {
        return std::nullopt;
    }
    const QString base = QStringLiteral("/proc/%1/").arg(processIdentifier);
    if (const auto info = readSmallFile(base + QStringLiteral("root/.flatpak-info"))) {
        if (auto id = appIdFromFlatpakInfo(*info)) {
            return id;
        }
    }
    if (const auto cgroup = readSmallFile(base + QStringLiteral("cgroup"))) {
        return appIdFromCgroup(*cgroup);
    }
    return std::nullopt;
}

} // namespace lullwick::SandboxIdentity
