// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopEntryCatalog.h"

#include "monitor/files/BoundedFile.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

/// The keys of a name in the user's language: "Name[ll_CC]" and "Name[ll]".
struct LocaleKeys {
    QString name;
    QString full;
    QString language;

    static LocaleKeys current() {
        const QString locale = QLocale().name(); // "ll_CC", or "C"
        return {locale, QStringLiteral("Name[%1]").arg(locale),
                QStringLiteral("Name[%1]").arg(locale.section(u'_', 0, 0))};
    }
};

std::optional<DesktopFileStamp> stampAt(int folder, const char* relative) {
    struct stat info {};
    // The link's target, as that is what is read.
    if (::fstatat(folder, relative, &info, 0) != 0) {
        return std::nullopt;
    }
    return DesktopFileStamp{
        static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino),
        static_cast<qint64>(info.st_size),
        static_cast<qint64>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
        static_cast<qint64>(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec};
}

/// The keys of the [Desktop Entry] group that are read, raw, as views of the file's text. A
/// key that is there but empty is not a missing one: a later duplicate does not count.
struct MainGroup {
    std::optional<QStringView> type;
    std::optional<QStringView> hidden;
    std::optional<QStringView> name;
    std::optional<QStringView> nameInLocale;
    std::optional<QStringView> nameInLanguage;
    std::optional<QStringView> icon;
    std::optional<QStringView> startupWMClass;
    std::optional<QStringView> exec;
    std::optional<QStringView> dbusActivatable;
    std::optional<QStringView> tryExec;
    std::optional<QStringView> path;
    std::optional<QStringView> terminal;
    std::optional<QStringView> categories;
    std::optional<QStringView> noDisplay;
};

/// Only the keys that are read are looked at, the many translations of other keys are passed
/// over; none when the file has no such group.
std::optional<MainGroup> mainGroup(QStringView text, const LocaleKeys& locale) {
    MainGroup keys;
    bool inMain = false;
    bool sawMain = false;
    const auto take = [](std::optional<QStringView>& slot, QStringView value) {
        // Duplicate keys are invalid; keeping the first matches common readers.
        if (!slot) {
            slot = value;
        }
    };
    for (QStringView line : text.split(u'\n')) {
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
        const QStringView key = line.first(equals).trimmed();
        const QStringView value = line.sliced(equals + 1).trimmed();
        if (key == u"Type") {
            take(keys.type, value);
        } else if (key == u"Hidden") {
            take(keys.hidden, value);
        } else if (key == u"Name") {
            take(keys.name, value);
        } else if (key == locale.full) {
            take(keys.nameInLocale, value);
        } else if (key == locale.language) {
            take(keys.nameInLanguage, value);
        } else if (key == u"Icon") {
            take(keys.icon, value);
        } else if (key == u"StartupWMClass") {
            take(keys.startupWMClass, value);
        } else if (key == u"Exec") {
            take(keys.exec, value);
        } else if (key == u"DBusActivatable") {
            take(keys.dbusActivatable, value);
        } else if (key == u"TryExec") {
            take(keys.tryExec, value);
        } else if (key == u"Path") {
            take(keys.path, value);
        } else if (key == u"Terminal") {
            take(keys.terminal, value);
        } else if (key == u"Categories") {
            take(keys.categories, value);
        } else if (key == u"NoDisplay") {
            take(keys.noDisplay, value);
        }
    }
    if (!sawMain) {
        return std::nullopt;
    }
    return keys;
}

QStringView valueOf(const std::optional<QStringView>& key) {
    return key.value_or(QStringView());
}

/// The name in the user's language: Name[ll_CC], then Name[ll], then Name.
QString localisedName(const MainGroup& keys) {
    for (const auto& candidate : {keys.nameInLocale, keys.nameInLanguage}) {
        if (candidate && !candidate->isEmpty()) {
            return unescaped(*candidate);
        }
    }
    return unescaped(valueOf(keys.name));
}

std::optional<DesktopEntry> parse(QByteArrayView bytes, const QString& path, const QString& id,
                                  const LocaleKeys& locale) {
    const QString text = QString::fromUtf8(bytes);
    const auto keys = mainGroup(text, locale);
    if (!keys || valueOf(keys->type) != u"Application" || valueOf(keys->hidden) == u"true") {
        return std::nullopt;
    }
    DesktopEntry entry;
    entry.id = id;
    entry.path = path;
    entry.name = localisedName(*keys);
    if (entry.name.trimmed().isEmpty()) {
        return std::nullopt;
    }
    entry.icon = unescaped(valueOf(keys->icon));
    entry.startupWMClass = unescaped(valueOf(keys->startupWMClass));
    entry.exec = valueOf(keys->exec).toString();
    entry.dbusActivatable = valueOf(keys->dbusActivatable) == u"true";
    entry.tryExec = unescaped(valueOf(keys->tryExec));
    entry.workingFolder = unescaped(valueOf(keys->path));
    entry.terminal = valueOf(keys->terminal) == u"true";
    entry.noDisplay = valueOf(keys->noDisplay) == u"true";
    for (const QStringView category : valueOf(keys->categories).split(u';', Qt::SkipEmptyParts)) {
        entry.categories.append(category.trimmed().toString());
    }
    return entry;
}

std::optional<DesktopEntry> parse(const QString& path, const QString& id) {
    const auto bytes = BoundedFile::read(path, DesktopEntryCatalog::kLargestEntry);
    if (!bytes) {
        return std::nullopt;
    }
    return parse(*bytes.bytes, QFileInfo(path).absoluteFilePath(), id, LocaleKeys::current());
}

/// The desktop files under `folder`, relative to it, hidden ones and their folders left out,
/// in no order. Reads the folder listings only: the file type comes with the name, and only a
/// link or a file system that does not tell it costs a look at the file.
void listDesktopFiles(const QByteArray& folder, const QByteArray& prefix, QStringList& out,
                      int depth = 0) {
    // Deeper than any real tree; a loop of bind mounts must not hold the program.
    if (depth > 16) {
        return;
    }
    DIR* dir = opendir(folder.constData());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* item = readdir(dir)) {
        const char* name = item->d_name;
        if (name[0] == '.') {
            continue;
        }
        const QByteArray path = folder + '/' + name;
        bool isFile = item->d_type == DT_REG;
        bool isDir = item->d_type == DT_DIR;
        if (item->d_type == DT_LNK || item->d_type == DT_UNKNOWN) {
            struct stat target {};
            if (stat(path.constData(), &target) == 0) {
                isFile = S_ISREG(target.st_mode);
                // A link to a folder is not followed, as a folder walk does not follow it.
                isDir = item->d_type == DT_UNKNOWN && S_ISDIR(target.st_mode);
            }
        }
        if (isDir) {
            listDesktopFiles(path, prefix + name + '/', out, depth + 1);
        } else if (isFile && QByteArrayView(name).endsWith(".desktop")) {
            out.append(QFile::decodeName(prefix + name));
        }
    }
    closedir(dir);
}

QString idFromRelativePath(QString relative) {
    relative.chop(desktopSuffix.size());
    return relative.replace(u'/', u'-');
}

} // namespace

DesktopEntryCatalog::DesktopEntryCatalog() : DesktopEntryCatalog(applicationDirectories()) {}

DesktopEntryCatalog::DesktopEntryCatalog(QStringList applicationFolders, Reading reading)
    : folders_(std::move(applicationFolders)) {
    if (reading == Reading::now) {
        reload();
    }
}

DesktopEntryCatalog::DesktopEntryCatalog(QStringList applicationFolders, IdFilter wanted)
    : folders_(std::move(applicationFolders)), wanted_(std::move(wanted)) {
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

void DesktopEntryCatalog::reuse(DesktopEntryCatalogSnapshot snapshot) {
    reused_ = std::move(snapshot);
}

DesktopEntryCatalogSnapshot DesktopEntryCatalog::snapshot() const {
    DesktopEntryCatalogSnapshot out;
    out.locale = knownLocale_;
    out.files.reserve(known_.size());
    for (const KnownFile& file : known_) {
        out.files.push_back(
            {file.path, file.stamp,
             file.entry < 0 ? std::nullopt : std::optional(entries_.at(file.entry))});
    }
    return out;
}

void DesktopEntryCatalog::reload() {
    const LocaleKeys locale = LocaleKeys::current();
    // Names are localised, so what was read in another language is read again.
    const bool fromCache = reused_ && reused_->locale == locale.name;
    // Only the cache's files are taken unopened: it keeps none changed just before it was
    // written. The last reading here may have seen a file that changed again since within
    // the same tick of the file system's clock, so it only tells whether anything changed.
    DesktopEntryCatalogSnapshot previous = fromCache ? std::move(*reused_) : snapshot();
    reused_.reset();
    if (previous.locale != locale.name) {
        previous.files.clear();
    }
    QHash<QString, qsizetype> previousByPath;
    previousByPath.reserve(static_cast<qsizetype>(previous.files.size()));
    for (qsizetype i = 0; i < static_cast<qsizetype>(previous.files.size()); ++i) {
        previousByPath.insert(previous.files[i].path, i);
    }

    read_ = true;
    entries_.clear();
    byId_.clear();
    windowClassIndex_.reset();
    known_.clear();
    knownLocale_ = locale.name;
    filesOpened_ = 0;
    qsizetype unchangedFiles = 0;
    // An ID decides at its first file, even when that file hides the entry or is no valid
    // entry: a user's Hidden=true copy masks the system one. A file that cannot be opened
    // decides nothing, as if it were not there.
    QSet<QString> decided;
    QByteArray buffer;
    for (const QString& folder : folders_) {
        const QString root = QFileInfo(folder).absoluteFilePath();
        const QByteArray encodedRoot = QFile::encodeName(root);
        QStringList relativePaths;
        // Listed every time: a folder's time does not change with its subfolders, and may not
        // change for two quick changes in it.
        listDesktopFiles(encodedRoot, QByteArray(), relativePaths);
        // The files are opened relative to their folder, which the system looks up once.
        const int folderFd = ::open(encodedRoot.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folderFd < 0) {
            continue;
        }
        std::sort(relativePaths.begin(), relativePaths.end());
        for (const QString& relative : std::as_const(relativePaths)) {
            const QString id = idFromRelativePath(relative);
            if (decided.contains(id)) {
                continue;
            }
            if (wanted_ && !wanted_(id)) {
                decided.insert(id);
                continue;
            }
            const QByteArray encodedRelative = QFile::encodeName(relative);
            // Taken before the read, so that a change during it shows at the next one.
            const auto stamp = stampAt(folderFd, encodedRelative.constData());
            if (!stamp) {
                continue;
            }
            QString path = root + u'/' + relative;
            const auto before = previousByPath.constFind(path);
            const bool unchanged =
                before != previousByPath.constEnd() && previous.files[*before].stamp == *stamp;
            if (unchanged && fromCache) {
                decided.insert(id);
                ++unchangedFiles;
                std::optional<DesktopEntry>& entry = previous.files[*before].entry;
                qsizetype index = -1;
                if (entry) {
                    entry->id = id;
                    entry->path = path;
                    index = entries_.size();
                    byId_.insert(id, index);
                    entries_.append(std::move(*entry));
                }
                known_.push_back({std::move(path), *stamp, index});
                continue;
            }
            ++filesOpened_;
            const auto bytes =
                BoundedFile::readAt(folderFd, encodedRelative.constData(), kLargestEntry, buffer);
            if (!bytes) {
                continue;
            }
            decided.insert(id);
            unchangedFiles += unchanged ? 1 : 0;
            qsizetype index = -1;
            if (auto entry = parse(*bytes.bytes, path, id, locale)) {
                index = entries_.size();
                byId_.insert(id, index);
                entries_.append(std::move(*entry));
            }
            known_.push_back({std::move(path), *stamp, index});
        }
        ::close(folderFd);
    }
    const auto known = static_cast<qsizetype>(known_.size());
    changed_ = unchangedFiles != known || known != static_cast<qsizetype>(previous.files.size());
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
