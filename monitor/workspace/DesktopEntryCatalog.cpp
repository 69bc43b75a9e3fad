// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopEntryCatalog.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <algorithm>

namespace lullwick {

namespace {

const QString desktopSuffix = QStringLiteral(".desktop");

QStringList pathListFromEnvironment(const char* name, const QStringList& fallback) {
    const QString value = qEnvironmentVariable(name);
    QStringList folders;
    for (const QString& folder : value.split(u':', Qt::SkipEmptyParts)) {
        // Relative entries are invalid in the XDG lists and would depend on the working folder.
        if (QDir::isAbsolutePath(folder)) {
            folders.append(folder);
        }
    }
    return folders.isEmpty() ? fallback : folders;
}

/// Resolves the escapes of a desktop-entry string value.
QString unescaped(QStringView raw) {
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c != u'\\' || i + 1 == raw.size()) {
            out.append(c);
            continue;
        }
        const QChar next = raw[++i];
        switch (next.unicode()) {
        case 's':
            out.append(u' ');
            break;
        case 'n':
            out.append(u'\n');
            break;
        case 't':
            out.append(u'\t');
            break;
        case 'r':
            out.append(u'\r');
            break;
        case '\\':
            out.append(u'\\');
            break;
        default:
            // Unknown escapes (such as "\;" in lists) keep both characters.
            out.append(c);
            out.append(next);
            break;
        }
    }
    return out;
}

/// The keys of the [Desktop Entry] group, raw; none when the file has no such group.
std::optional<QHash<QString, QString>> mainGroup(const QByteArray& bytes) {
    const QString text = QString::fromUtf8(bytes);
    QHash<QString, QString> keys;
    bool inMain = false;
    bool sawMain = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']')) {
                continue;
            }
            // A second [Desktop Entry] group is not allowed; the first one counts.
            inMain = !sawMain && line == u"[Desktop Entry]";
            sawMain = sawMain || inMain;
            continue;
        }
        if (!inMain) {
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0) {
            continue;
        }
        const QString key = line.first(equals).trimmed().toString();
        // Duplicate keys are invalid; keeping the first matches common readers.
        if (!keys.contains(key)) {
            keys.insert(key, line.sliced(equals + 1).trimmed().toString());
        }
    }
    if (!sawMain) {
        return std::nullopt;
    }
    return keys;
}

/// `key` in the user's language: key[ll_CC], then key[ll], then key.
QString localised(const QHash<QString, QString>& keys, const QString& key) {
    const QString locale = QLocale().name(); // "ll_CC", or "C"
    const QString language = locale.section(u'_', 0, 0);
    for (const QString& candidate :
         {QStringLiteral("%1[%2]").arg(key, locale), QStringLiteral("%1[%2]").arg(key, language)}) {
        const auto found = keys.constFind(candidate);
        if (found != keys.constEnd() && !found->isEmpty()) {
            return unescaped(*found);
        }
    }
    return unescaped(keys.value(key));
}

std::optional<DesktopEntry> parse(const QString& path, const QString& id) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const auto keys = mainGroup(file.readAll());
    if (!keys || keys->value(QStringLiteral("Type")) != u"Application" ||
        keys->value(QStringLiteral("Hidden")) == u"true") {
        return std::nullopt;
    }
    DesktopEntry entry;
    entry.id = id;
    entry.path = QFileInfo(path).absoluteFilePath();
    entry.name = localised(*keys, QStringLiteral("Name"));
    if (entry.name.trimmed().isEmpty()) {
        return std::nullopt;
    }
    entry.icon = unescaped(keys->value(QStringLiteral("Icon")));
    entry.startupWMClass = unescaped(keys->value(QStringLiteral("StartupWMClass")));
    entry.exec = keys->value(QStringLiteral("Exec"));
    entry.dbusActivatable = keys->value(QStringLiteral("DBusActivatable")) == u"true";
    return entry;
}

QString idFromRelativePath(QString relative) {
    relative.chop(desktopSuffix.size());
    return relative.replace(u'/', u'-');
}

} // namespace

DesktopEntryCatalog::DesktopEntryCatalog() : DesktopEntryCatalog(applicationDirectories()) {}

DesktopEntryCatalog::DesktopEntryCatalog(QStringList applicationFolders)
    : folders_(std::move(applicationFolders)) {
    reload();
}

QStringList DesktopEntryCatalog::applicationDirectories() {
    const QString home = QDir::homePath();
    const QStringList dataHome =
        pathListFromEnvironment("XDG_DATA_HOME", {home + QStringLiteral("/.local/share")});
    const QStringList dataDirs = pathListFromEnvironment(
        "XDG_DATA_DIRS", {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")});
    QStringList folders;
    // XDG_DATA_HOME names one folder; a list there is not meant, so only the first counts.
    folders.append(QDir::cleanPath(dataHome.first() + QStringLiteral("/applications")));
    for (const QString& dir : dataDirs) {
        const QString folder = QDir::cleanPath(dir + QStringLiteral("/applications"));
        if (!folders.contains(folder)) {
            folders.append(folder);
        }
    }
    return folders;
}

std::optional<DesktopEntry> DesktopEntryCatalog::read(const QString& path) {
    if (!path.endsWith(desktopSuffix)) {
        return std::nullopt;
    }
    const QString absolute = QFileInfo(path).absoluteFilePath();
    for (const QString& folder : applicationDirectories()) {
        const QString prefix = folder + u'/';
        if (absolute.startsWith(prefix)) {
            return parse(absolute, idFromRelativePath(absolute.sliced(prefix.size())));
        }
    }
    return parse(absolute, idFromRelativePath(QFileInfo(absolute).fileName()));
}

void DesktopEntryCatalog::reload() {
    entries_.clear();
    byId_.clear();
    windowClassIndex_.reset();
    // An ID decides at its first file, even when that file hides the entry or cannot be read:
    // a user's Hidden=true copy masks the system one.
    QSet<QString> decided;
    for (const QString& folder : folders_) {
        const QDir root(folder);
        QStringList relativePaths;
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            relativePaths.append(root.relativeFilePath(it.next()));
        }
        std::sort(relativePaths.begin(), relativePaths.end());
        for (const QString& relative : std::as_const(relativePaths)) {
            const QString id = idFromRelativePath(relative);
            if (decided.contains(id)) {
                continue;
            }
            decided.insert(id);
            if (auto entry = parse(root.filePath(relative), id)) {
                byId_.insert(id, entries_.size());
                entries_.append(std::move(*entry));
            }
        }
    }
}

std::optional<DesktopEntry> DesktopEntryCatalog::find(const QString& id) const {
    const auto found = byId_.constFind(id);
    if (found == byId_.constEnd()) {
        return std::nullopt;
    }
    return entries_.at(*found);
}

std::optional<DesktopEntry>
DesktopEntryCatalog::findByWindowClass(const QString& wmClass, const QString& wmInstance) const {
    // Built on first use after a reading: every window's first read asks, and a scan of a
    // full catalog per window would cost milliseconds per batch.
    if (!windowClassIndex_) {
        windowClassIndex_.emplace();
        for (qsizetype i = 0; i < entries_.size(); ++i) {
            const DesktopEntry& entry = entries_.at(i);
            const auto firstOnly = [i](QHash<QString, qsizetype>& index, const QString& key) {
                if (!index.contains(key)) {
                    index.insert(key, i);
                }
            };
            if (!entry.startupWMClass.isEmpty()) {
                firstOnly(windowClassIndex_->byStartupWMClass, entry.startupWMClass.toCaseFolded());
            }
            firstOnly(windowClassIndex_->byFoldedId, entry.id.toCaseFolded());
        }
    }
    const auto first = [](const QHash<QString, qsizetype>& index, const QString& key) {
        return key.isEmpty() ? -1 : index.value(key.toCaseFolded(), -1);
    };
    // The first entry, in the catalog's order, whose StartupWMClass names the class or the
    // instance.
    const qsizetype byClass = first(windowClassIndex_->byStartupWMClass, wmClass);
    const qsizetype byInstance = first(windowClassIndex_->byStartupWMClass, wmInstance);
    qsizetype found =
        byClass < 0 ? byInstance : (byInstance < 0 ? byClass : std::min(byClass, byInstance));
    if (found < 0) {
        found = first(windowClassIndex_->byFoldedId, wmClass);
    }
    if (found < 0) {
        return std::nullopt;
    }
    return entries_.at(found);
}

} // namespace lullwick
