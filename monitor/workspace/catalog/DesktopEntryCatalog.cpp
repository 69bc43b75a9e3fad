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
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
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
QString unescaped(const QString& raw) {
    // Most values have none, and are taken as they are.
    if (!raw.contains(u'\\')) {
        return raw;
    }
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
    /// In UTF-8, as the file has them.
    QByteArray full;
    QByteArray language;

    static LocaleKeys current() {
        const QString locale = QLocale().name(); // "ll_CC", or "C"
        return {locale, QStringLiteral("Name[%1]").arg(locale).toUtf8(),
                QStringLiteral("Name[%1]").arg(locale.section(u'_', 0, 0)).toUtf8()};
    }
};

DesktopFileStamp stampOf(const struct stat& info) {
    return DesktopFileStamp{
        static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino),
        static_cast<qint64>(info.st_size),
        static_cast<qint64>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
        static_cast<qint64>(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec};
}

std::optional<DesktopFileStamp> stampAt(int folder, const char* relative) {
    struct stat info {};
    // The link's target, as that is what is read.
    if (::fstatat(folder, relative, &info, 0) != 0) {
        return std::nullopt;
    }
    return stampOf(info);
}

// White space as QChar::isSpace has it within ASCII; the other kinds are all beyond it.
bool isAsciiSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isBeyondAscii(char c) {
    return static_cast<unsigned char>(c) >= 0x80;
}

QByteArrayView withoutLeadingSpace(QByteArrayView bytes) {
    qsizetype from = 0;
    while (from < bytes.size() && isAsciiSpace(bytes[from])) {
        ++from;
    }
    return bytes.sliced(from);
}

QByteArrayView withoutTrailingSpace(QByteArrayView bytes) {
    qsizetype to = bytes.size();
    while (to > 0 && isAsciiSpace(bytes[to - 1])) {
        --to;
    }
    return bytes.first(to);
}

constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");

/// The text of a part of the file. QString::fromUtf8 drops a byte-order mark at the start of
/// what it is given, which only the file's own start may lose.
QString textOf(QByteArrayView bytes) {
    QString marks;
    while (bytes.startsWith(kByteOrderMark)) {
        marks.append(QChar(0xFEFF));
        bytes = bytes.sliced(kByteOrderMark.size());
    }
    return marks.isEmpty() ? QString::fromUtf8(bytes) : marks + QString::fromUtf8(bytes);
}

/// A value of the [Desktop Entry] group, trimmed as text. Most are compared or taken whole, so
/// a value stays the file's bytes until its text is asked for.
class Value {
public:
    Value() = default;
    /// The bytes after the key's '=' up to the end of a line that ends in no white space.
    explicit Value(QByteArrayView bytes) : bytes_(withoutLeadingSpace(bytes)) {}
    /// The text of a line that needed trimming beyond ASCII.
    explicit Value(QString text) : text_(std::move(text)), isText_(true) {}

    QString text() const {
        if (isText_) {
            return text_;
        }
        // A value may start with white space beyond ASCII.
        return bytes_.isEmpty() ? QString() : textOf(bytes_).trimmed();
    }
    bool is(QLatin1StringView word) const {
        if (isText_ || (!bytes_.isEmpty() && isBeyondAscii(bytes_.front()))) {
            return text() == word;
        }
        return bytes_ == QByteArrayView(word.data(), word.size());
    }

private:
    QByteArrayView bytes_;
    QString text_;
    bool isText_ = false;
};

/// The keys of the [Desktop Entry] group that are read. A key that is there but empty is not a
/// missing one: a later duplicate does not count.
struct MainGroup {
    std::optional<Value> type;
    std::optional<Value> hidden;
    std::optional<Value> name;
    std::optional<Value> nameInLocale;
    std::optional<Value> nameInLanguage;
    std::optional<Value> icon;
    std::optional<Value> startupWMClass;
    std::optional<Value> exec;
    std::optional<Value> dbusActivatable;
    std::optional<Value> tryExec;
    std::optional<Value> path;
    std::optional<Value> terminal;
    std::optional<Value> categories;
    std::optional<Value> noDisplay;
};

/// Reads a file's lines into the keys of its [Desktop Entry] group. Lines are taken as bytes:
/// only the keys that are read are looked at, the many translations of other keys are passed
/// over unconverted. A line whose trimming would meet a character beyond ASCII is read as text,
/// so that white space of every kind is trimmed as before.
class MainGroupReader {
public:
    explicit MainGroupReader(const LocaleKeys& locale) : locale_(locale) {}

    void line(QByteArrayView raw) {
        const QByteArrayView line = withoutTrailingSpace(withoutLeadingSpace(raw));
        if (line.isEmpty()) {
            return;
        }
        if (isBeyondAscii(line.front()) || isBeyondAscii(line.back())) {
            textLine(raw);
            return;
        }
        if (line.front() == '#') {
            return;
        }
        if (line.front() == '[') {
            group(line.back() == ']', line == QByteArrayView("[Desktop Entry]"));
            return;
        }
        if (!inMain_) {
            return;
        }
        const auto* found = static_cast<const char*>(
            std::memchr(line.data(), '=', static_cast<std::size_t>(line.size())));
        const qsizetype equals = found != nullptr ? found - line.data() : -1;
        if (equals <= 0) {
            return;
        }
        const QByteArrayView key = withoutTrailingSpace(line.first(equals));
        if (isBeyondAscii(key.back())) {
            textLine(raw);
            return;
        }
        if (std::optional<Value>* slot = slotOf(key); slot != nullptr && !*slot) {
            *slot = Value(line.sliced(equals + 1));
        }
    }

    /// None when the file has no such group.
    std::optional<MainGroup> keys() const {
        if (!sawMain_) {
            return std::nullopt;
        }
        return keys_;
    }

private:
    void group(bool closed, bool isMain) {
        if (!closed) {
            return;
        }
        // A second [Desktop Entry] group is not allowed; the first one counts.
        inMain_ = !sawMain_ && isMain;
        sawMain_ = sawMain_ || inMain_;
    }

    void textLine(QByteArrayView raw) {
        const QString text = textOf(raw);
        const QStringView line = QStringView(text).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) {
            return;
        }
        if (line.startsWith(u'[')) {
            group(line.endsWith(u']'), line == u"[Desktop Entry]");
            return;
        }
        if (!inMain_) {
            return;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0) {
            return;
        }
        const QByteArray key = line.first(equals).trimmed().toUtf8();
        if (std::optional<Value>* slot = slotOf(key); slot != nullptr && !*slot) {
            *slot = Value(line.sliced(equals + 1).trimmed().toString());
        }
    }

    // Duplicate keys are invalid; keeping the first matches common readers.
    std::optional<Value>* slotOf(QByteArrayView key) {
        // Most lines are translations of keys that are not read; their sizes rarely match.
        if (key == locale_.full) {
            return &keys_.nameInLocale;
        }
        if (key == locale_.language) {
            return &keys_.nameInLanguage;
        }
        const auto is = [&key](std::string_view word) {
            return std::memcmp(key.data(), word.data(), word.size()) == 0;
        };
        switch (key.size()) {
        case 4:
            return is("Type")   ? &keys_.type
                   : is("Name") ? &keys_.name
                   : is("Icon") ? &keys_.icon
                   : is("Exec") ? &keys_.exec
                   : is("Path") ? &keys_.path
                                : nullptr;
        case 6:
            return is("Hidden") ? &keys_.hidden : nullptr;
        case 7:
            return is("TryExec") ? &keys_.tryExec : nullptr;
        case 8:
            return is("Terminal") ? &keys_.terminal : nullptr;
        case 9:
            return is("NoDisplay") ? &keys_.noDisplay : nullptr;
        case 10:
            return is("Categories") ? &keys_.categories : nullptr;
        case 14:
            return is("StartupWMClass") ? &keys_.startupWMClass : nullptr;
        case 15:
            return is("DBusActivatable") ? &keys_.dbusActivatable : nullptr;
        default:
            return nullptr;
        }
    }

    const LocaleKeys& locale_;
    MainGroup keys_;
    bool inMain_ = false;
    bool sawMain_ = false;
};

std::optional<MainGroup> mainGroup(QByteArrayView text, const LocaleKeys& locale) {
    MainGroupReader reader(locale);
    // As a reading of the whole file as text would.
    if (text.startsWith(kByteOrderMark)) {
        text = text.sliced(kByteOrderMark.size());
    }
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    while (true) {
        const auto* lineEnd = at == end ? nullptr
                                        : static_cast<const char*>(std::memchr(
                                              at, '\n', static_cast<std::size_t>(end - at)));
        reader.line(QByteArrayView(at, lineEnd != nullptr ? lineEnd : end));
        if (lineEnd == nullptr) {
            break;
        }
        at = lineEnd + 1;
    }
    return reader.keys();
}

const Value& valueOf(const std::optional<Value>& key) {
    static const Value none;
    return key ? *key : none;
}

/// The name in the user's language: Name[ll_CC], then Name[ll], then Name.
QString localisedName(const MainGroup& keys) {
    for (const auto* candidate : {&keys.nameInLocale, &keys.nameInLanguage}) {
        if (*candidate) {
            const QString text = (*candidate)->text();
            if (!text.isEmpty()) {
                return unescaped(text);
            }
        }
    }
    return unescaped(valueOf(keys.name).text());
}

std::optional<DesktopEntry> parse(QByteArrayView bytes, const QString& path, const QString& id,
                                  const LocaleKeys& locale) {
    const auto keys = mainGroup(bytes, locale);
    if (!keys || !valueOf(keys->type).is(QLatin1StringView("Application")) ||
        valueOf(keys->hidden).is(QLatin1StringView("true"))) {
        return std::nullopt;
    }
    DesktopEntry entry;
    entry.id = id;
    entry.path = path;
    entry.name = localisedName(*keys);
    if (entry.name.trimmed().isEmpty()) {
        return std::nullopt;
    }
    entry.icon = unescaped(valueOf(keys->icon).text());
    entry.startupWMClass = unescaped(valueOf(keys->startupWMClass).text());
    entry.exec = valueOf(keys->exec).text();
    entry.dbusActivatable = valueOf(keys->dbusActivatable).is(QLatin1StringView("true"));
    entry.tryExec = unescaped(valueOf(keys->tryExec).text());
    entry.workingFolder = unescaped(valueOf(keys->path).text());
    entry.terminal = valueOf(keys->terminal).is(QLatin1StringView("true"));
    entry.noDisplay = valueOf(keys->noDisplay).is(QLatin1StringView("true"));
    const QString categories = valueOf(keys->categories).text();
    for (const QStringView category : QStringView(categories).split(u';', Qt::SkipEmptyParts)) {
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

/// The desktop files of a folder's tree, relative to the folder, as the system names them,
/// one after the other in one buffer, and the tree's folders.
struct FolderListing {
    QByteArray names;
    /// Where each one starts in `names`, and its size.
    std::vector<std::pair<qsizetype, qsizetype>> files;
    bool ascii = true;
    std::vector<DesktopEntryCatalogSnapshot::Listing::Folder> folders;
    /// Folders and regular files only, every folder opened and stamped.
    bool exact = true;

    void add(const QByteArray& prefix, const char* name) {
        const qsizetype at = names.size();
        names.append(prefix).append(name);
        const QByteArrayView added = QByteArrayView(names).sliced(at);
        ascii = ascii && std::none_of(added.begin(), added.end(), isBeyondAscii);
        files.emplace_back(at, added.size());
    }
    /// The relative paths in the order of their text.
    QStringList sorted() {
        const auto nameOf = [this](const std::pair<qsizetype, qsizetype>& file) {
            return std::string_view(names.constData() + file.first,
                                    static_cast<std::size_t>(file.second));
        };
        QStringList out;
        out.reserve(static_cast<qsizetype>(files.size()));
        if (ascii) {
            // ASCII sorts as its text does; its text is its bytes.
            std::sort(files.begin(), files.end(),
                      [&](const auto& a, const auto& b) { return nameOf(a) < nameOf(b); });
            for (const auto& file : files) {
                out.append(QString::fromLatin1(names.constData() + file.first, file.second));
            }
            return out;
        }
        for (const auto& file : files) {
            out.append(QFile::decodeName(QByteArray(names.constData() + file.first, file.second)));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

/// The desktop files under `folder`, hidden ones and their folders left out, in no order. Reads
/// the folder listings only: the file type comes with the name, and only a link or a file
/// system that does not tell it costs a look at the file.
void listDesktopFiles(const QByteArray& folder, const QByteArray& prefix, FolderListing& out,
                      int depth = 0) {
    // Deeper than any real tree; a loop of bind mounts must not hold the program.
    if (depth > 16) {
        out.exact = false;
        return;
    }
    DIR* dir = opendir(folder.constData());
    if (dir == nullptr) {
        out.exact = false;
        return;
    }
    // Taken before the names, so that a change while they are read shows at the next look.
    struct stat info {};
    if (::fstat(::dirfd(dir), &info) == 0) {
        out.folders.push_back(
            {prefix.isEmpty() ? QString() : QFile::decodeName(prefix.chopped(1)), stampOf(info)});
    } else {
        out.exact = false;
    }
    while (const dirent* item = readdir(dir)) {
        const char* name = item->d_name;
        if (name[0] == '.') {
            continue;
        }
        bool isFile = item->d_type == DT_REG;
        bool isDir = item->d_type == DT_DIR;
        if (item->d_type == DT_LNK || item->d_type == DT_UNKNOWN) {
            out.exact = false;
            struct stat target {};
            if (stat((folder + '/' + name).constData(), &target) == 0) {
                isFile = S_ISREG(target.st_mode);
                // A link to a folder is not followed, as a folder walk does not follow it.
                isDir = item->d_type == DT_UNKNOWN && S_ISDIR(target.st_mode);
            }
        }
        if (isDir) {
            listDesktopFiles(folder + '/' + name, prefix + name + '/', out, depth + 1);
        } else if (isFile && QByteArrayView(name).endsWith(".desktop")) {
            out.add(prefix, name);
        }
    }
    closedir(dir);
}

bool isAsciiText(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

char16_t asciiFolded(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

/// A hash of `text.toCaseFolded()`, without the copy, and without a look at Unicode's tables,
/// for the ASCII that nearly every ID and window class is.
quint32 foldedHash(QStringView text) {
    const auto hashOf = [](QStringView units, char16_t& seen) {
        quint32 hash = 2166136261U;
        for (const QChar c : units) {
            seen |= c.unicode();
            hash = (hash ^ asciiFolded(c.unicode())) * 16777619U;
        }
        return hash;
    };
    char16_t seen = 0;
    const quint32 hash = hashOf(text, seen);
    return seen < 0x80 ? hash : hashOf(text.toString().toCaseFolded(), seen);
}

/// Whether the two are equal once case-folded: beyond ASCII, a character may fold into it.
bool foldedEqual(QStringView a, QStringView b) {
    if (a.size() == b.size()) {
        char16_t seen = 0;
        bool equal = true;
        for (qsizetype i = 0; i < a.size(); ++i) {
            seen |= a[i].unicode() | b[i].unicode();
            equal = equal && asciiFolded(a[i].unicode()) == asciiFolded(b[i].unicode());
        }
        if (seen < 0x80) {
            return equal;
        }
    } else if (isAsciiText(a) && isAsciiText(b)) {
        return false;
    }
    return a.toString().toCaseFolded() == b.toString().toCaseFolded();
}

using EntryText = QString DesktopEntry::*;

/// The table of the entries' `text`, twice as large as the entries, so that a search ends
/// after a slot or two.
std::vector<qint32> foldedIndex(const QList<DesktopEntry>& entries, EntryText text) {
    std::size_t size = 8;
    while (size < 2 * static_cast<std::size_t>(entries.size())) {
        size *= 2;
    }
    std::vector<qint32> table(size, -1);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString& key = entries.at(i).*text;
        if (key.isEmpty()) {
            continue;
        }
        std::size_t slot = foldedHash(key) & (size - 1);
        // The first entry of a key is the one kept.
        while (table[slot] >= 0 && !foldedEqual(entries.at(table[slot]).*text, key)) {
            slot = (slot + 1) & (size - 1);
        }
        if (table[slot] < 0) {
            table[slot] = static_cast<qint32>(i);
        }
    }
    return table;
}

/// The place of the first entry whose `text` equals `key` case-folded; -1 for none.
qsizetype findFolded(const std::vector<qint32>& table, const QList<DesktopEntry>& entries,
                     EntryText text, const QString& key) {
    if (key.isEmpty()) {
        return -1;
    }
    const std::size_t mask = table.size() - 1;
    for (std::size_t slot = foldedHash(key) & mask; table[slot] >= 0; slot = (slot + 1) & mask) {
        if (foldedEqual(entries.at(table[slot]).*text, key)) {
            return table[slot];
        }
    }
    return -1;
}

/// The file name of `relative`, in `encoded` (kept for the next, so that most names cost no
/// allocation): as QFile::encodeName has it, which for ASCII is its characters.
const char* encodedName(QStringView relative, QByteArray& encoded) {
    const auto* in = reinterpret_cast<const char16_t*>(relative.data());
    const qsizetype size = relative.size();
    if (!std::all_of(in, in + size, [](char16_t c) { return c < 0x80; })) {
        encoded = QFile::encodeName(relative.toString());
        return encoded.constData();
    }
    encoded.resize(size);
    std::transform(in, in + size, encoded.data(), [](char16_t c) { return static_cast<char>(c); });
    return encoded.constData();
}

/// The files of a kept listing in the order of their paths, each with its path under the root
/// and its place among the snapshot's files; false when the listing does not fit the snapshot:
/// a file read that lies elsewhere, or one listed twice.
bool keptFiles(const DesktopEntryCatalogSnapshot& snapshot,
               const DesktopEntryCatalogSnapshot::Listing& kept,
               std::vector<std::pair<QStringView, qsizetype>>& out) {
    out.clear();
    out.reserve(kept.files.size());
    const qsizetype rootSize = kept.root.size();
    const auto files = static_cast<qsizetype>(snapshot.files.size());
    for (const auto& file : kept.files) {
        QStringView relative = file.path;
        if (file.read >= 0) {
            if (file.read >= files) {
                return false;
            }
            const QString& path = snapshot.files[file.read].path;
            if (path.size() <= rootSize + 1 || !path.startsWith(kept.root) ||
                path[rootSize] != u'/') {
                return false;
            }
            relative = QStringView(path).sliced(rootSize + 1);
        }
        if (relative.isEmpty()) {
            return false;
        }
        out.emplace_back(relative, file.read);
    }
    const auto byPath = [](const auto& a, const auto& b) { return a.first < b.first; };
    // A snapshot of another order (none a reading makes) names its files in that order.
    if (!std::is_sorted(out.begin(), out.end(), byPath)) {
        std::sort(out.begin(), out.end(), byPath);
    }
    return std::adjacent_find(out.begin(), out.end(), [](const auto& a, const auto& b) {
               return !(a.first < b.first);
           }) == out.end();
}

/// Whether every folder of the kept tree under the open `root` still has its stamp.
bool isStillListed(int root, const DesktopEntryCatalogSnapshot::Listing& kept) {
    if (kept.folders.empty() || !kept.folders.front().path.isEmpty()) {
        return false;
    }
    for (const auto& folder : kept.folders) {
        struct stat info {};
        const int found = folder.path.isEmpty()
                              ? ::fstat(root, &info)
                              : ::fstatat(root, QFile::encodeName(folder.path).constData(), &info,
                                          AT_SYMLINK_NOFOLLOW);
        if (found != 0 || !S_ISDIR(info.st_mode) || stampOf(info) != folder.stamp) {
            return false;
        }
    }
    return true;
}

QString pathUnder(const QString& root, QStringView relative) {
    QString path;
    path.reserve(root.size() + 1 + relative.size());
    return path.append(root).append(u'/').append(relative);
}

QString idFromRelativePath(QStringView relative) {
    QString id = relative.first(relative.size() - desktopSuffix.size()).toString();
    return id.contains(u'/') ? id.replace(u'/', u'-') : id;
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

DesktopEntryCatalogSnapshot DesktopEntryCatalog::filesSnapshot() const {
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

DesktopEntryCatalogSnapshot DesktopEntryCatalog::snapshot() const {
    DesktopEntryCatalogSnapshot out = filesSnapshot();
    for (const Tree& tree : trees_) {
        if (!tree.exact) {
            continue;
        }
        DesktopEntryCatalogSnapshot::Listing listing{tree.root, tree.folders, {}};
        listing.files.reserve(tree.endKnown - tree.firstKnown +
                              static_cast<std::size_t>(tree.passedOver.size()));
        // Both in the listing's order; the snapshot's files are those known, in their order.
        auto passed = tree.passedOver.cbegin();
        for (std::size_t i = tree.firstKnown; i < tree.endKnown; ++i) {
            const QStringView relative = QStringView(known_[i].path).sliced(tree.root.size() + 1);
            for (; passed != tree.passedOver.cend() && *passed < relative; ++passed) {
                listing.files.push_back({-1, *passed});
            }
            listing.files.push_back({static_cast<qsizetype>(i), {}});
        }
        for (; passed != tree.passedOver.cend(); ++passed) {
            listing.files.push_back({-1, *passed});
        }
        out.listings.push_back(std::move(listing));
    }
    return out;
}

std::optional<QStringList> DesktopEntryCatalog::listedSubfolders(const QString& folder) const {
    for (const Tree& tree : trees_) {
        if (tree.folder != folder) {
            continue;
        }
        if (!tree.exact) {
            return std::nullopt;
        }
        QStringList out;
        for (const auto& listed : tree.folders) {
            if (!listed.path.isEmpty()) {
                out.append(folder + u'/' + listed.path);
            }
        }
        return out;
    }
    return std::nullopt;
}

void DesktopEntryCatalog::reload() {
    const LocaleKeys locale = LocaleKeys::current();
    // Names are localised, so what was read in another language is read again.
    const bool fromCache = reused_ && reused_->locale == locale.name;
    // Only the cache's files are taken unopened: it keeps none changed just before it was
    // written. The last reading here may have seen a file that changed again since within
    // the same tick of the file system's clock, so it only tells whether anything changed.
    DesktopEntryCatalogSnapshot previous = fromCache ? std::move(*reused_) : filesSnapshot();
    reused_.reset();
    if (previous.locale != locale.name) {
        previous.files.clear();
    }
    // A snapshot has its files in the order of a reading, which this one follows: each file is
    // looked for at the place after the last one found, and by path only when the order differs.
    const auto previousCount = static_cast<qsizetype>(previous.files.size());
    qsizetype nextPrevious = 0;
    std::optional<QHash<QString, qsizetype>> previousByPath;
    // The place of `root`/`relative` in the snapshot, -1 for none.
    const auto findPrevious = [&](const QString& root, QStringView relative) -> qsizetype {
        if (nextPrevious < previousCount) {
            const QString& next = previous.files[nextPrevious].path;
            if (next.size() == root.size() + 1 + relative.size() && next.startsWith(root) &&
                next[root.size()] == u'/' && next.endsWith(relative)) {
                return nextPrevious++;
            }
        }
        if (previousCount == 0) {
            return -1;
        }
        const QString path = pathUnder(root, relative);
        if (!previousByPath) {
            previousByPath.emplace();
            previousByPath->reserve(previousCount);
            for (qsizetype i = 0; i < previousCount; ++i) {
                previousByPath->insert(previous.files[i].path, i);
            }
        }
        const auto found = previousByPath->constFind(path);
        if (found == previousByPath->constEnd()) {
            return -1;
        }
        nextPrevious = *found + 1;
        return *found;
    };

    read_ = true;
    entries_.clear();
    byId_.clear();
    windowClassIndex_.reset();
    known_.clear();
    trees_.clear();
    knownLocale_ = locale.name;
    filesOpened_ = 0;
    foldersListed_ = 0;
    // A kept reading without a listing that can be kept now is written again.
    bool listingAdded = false;
    qsizetype unchangedFiles = 0;
    // An ID decides at its first file, even when that file hides the entry or is no valid
    // entry: a user's Hidden=true copy masks the system one. A file that cannot be opened
    // decides nothing, as if it were not there. Each ID decided is in `byId_`, with no place
    // when it gives no entry.
    // Many entries have the same categories, which they share.
    QSet<QStringList> categoryLists;
    QByteArray buffer;
    QByteArray encoded;
    for (const QString& folder : folders_) {
        const QString root = QFileInfo(folder).absoluteFilePath();
        const QByteArray encodedRoot = QFile::encodeName(root);
        // The files are opened relative to their folder, which the system looks up once.
        const int folderFd = ::open(encodedRoot.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folderFd < 0) {
            continue;
        }
        Tree tree;
        tree.folder = folder;
        tree.root = root;
        QStringList listedNow;
        // Each file's path under the root, with its place in the snapshot when the listing
        // tells it.
        std::vector<std::pair<QStringView, qsizetype>> listed;
        // As with the files, only the cache's listings are taken: the last reading here may
        // have missed a second change in the same tick.
        const auto kept = std::find_if(previous.listings.begin(), previous.listings.end(),
                                       [&](const auto& listing) { return listing.root == root; });
        const bool fits = fromCache && !wanted_ && kept != previous.listings.end() &&
                          keptFiles(previous, *kept, listed);
        if (fits && isStillListed(folderFd, *kept)) {
            tree.exact = true;
            tree.folders = std::move(kept->folders);
        } else {
            FolderListing listing;
            listDesktopFiles(encodedRoot, QByteArray(), listing);
            foldersListed_ += static_cast<qsizetype>(listing.folders.size());
            // A filtered reading passes over most files; it is not kept.
            tree.exact = listing.exact && !wanted_;
            tree.folders = std::move(listing.folders);
            listedNow = listing.sorted();
            listed.clear();
            listed.reserve(static_cast<std::size_t>(listedNow.size()));
            for (const QString& relative : std::as_const(listedNow)) {
                listed.emplace_back(relative, -1);
            }
            // One that does not fit its snapshot's files (none a start writes) is only passed
            // over.
            listingAdded = listingAdded ||
                           (fromCache && tree.exact && (kept == previous.listings.end() || fits));
        }
        tree.firstKnown = known_.size();
        const auto passOver = [&tree](QStringView relative) {
            if (tree.exact) {
                tree.passedOver.append(relative.toString());
            }
        };
        const auto count = static_cast<qsizetype>(listed.size());
        entries_.reserve(entries_.size() + count);
        known_.reserve(known_.size() + listed.size());
        byId_.reserve(byId_.size() + count);
        for (const auto& [relative, read] : listed) {
            const QString id = idFromRelativePath(relative);
            if (byId_.contains(id)) {
                passOver(relative);
                continue;
            }
            if (wanted_ && !wanted_(id)) {
                byId_.insert(id, -1);
                continue;
            }
            const char* encodedRelative = encodedName(relative, encoded);
            const qsizetype before = read >= 0 ? read : findPrevious(root, relative);
            // The snapshot's own path where it has the file: the same text, not made again.
            QString path = before >= 0 ? previous.files[before].path : pathUnder(root, relative);
            // Taken before the read, so that a change during it shows at the next one. A file
            // with nothing to compare with is only opened, and told of then.
            std::optional<DesktopFileStamp> stamp;
            bool unchanged = false;
            if (before >= 0) {
                stamp = stampAt(folderFd, encodedRelative);
                if (!stamp) {
                    passOver(relative);
                    continue;
                }
                unchanged = previous.files[before].stamp == *stamp;
            }
            if (unchanged && fromCache) {
                ++unchangedFiles;
                std::optional<DesktopEntry>& entry = previous.files[before].entry;
                qsizetype index = -1;
                if (entry) {
                    entry->id = id;
                    entry->path = path;
                    index = entries_.size();
                    entries_.append(std::move(*entry));
                }
                byId_.insert(id, index);
                known_.push_back({std::move(path), *stamp, index});
                continue;
            }
            ++filesOpened_;
            struct stat opened {};
            const auto bytes =
                BoundedFile::readAt(folderFd, encodedRelative, kLargestEntry, buffer, &opened);
            if (!bytes) {
                passOver(relative);
                continue;
            }
            if (!stamp) {
                stamp = stampOf(opened);
            }
            unchangedFiles += unchanged ? 1 : 0;
            qsizetype index = -1;
            if (auto entry = parse(*bytes.bytes, path, id, locale)) {
                if (const auto shared = categoryLists.constFind(entry->categories);
                    shared != categoryLists.constEnd()) {
                    entry->categories = *shared;
                } else {
                    categoryLists.insert(entry->categories);
                }
                index = entries_.size();
                entries_.append(std::move(*entry));
            }
            byId_.insert(id, index);
            known_.push_back({std::move(path), *stamp, index});
        }
        ::close(folderFd);
        tree.endKnown = known_.size();
        trees_.push_back(std::move(tree));
    }
    const auto known = static_cast<qsizetype>(known_.size());
    changed_ = unchangedFiles != known || known != static_cast<qsizetype>(previous.files.size()) ||
               listingAdded;
}

std::optional<DesktopEntry> DesktopEntryCatalog::find(const QString& id) const {
    const auto found = byId_.constFind(id);
    if (found == byId_.constEnd() || *found < 0) {
        return std::nullopt;
    }
    return entries_.at(*found);
}

std::optional<DesktopEntry>
DesktopEntryCatalog::findByWindowClass(const QString& wmClass, const QString& wmInstance) const {
    // Built on first use after a reading: every window's first read asks, and a scan of a
    // full catalog per window would cost milliseconds per batch.
    if (!windowClassIndex_) {
        windowClassIndex_.emplace(
            WindowClassIndex{foldedIndex(entries_, &DesktopEntry::startupWMClass),
                             foldedIndex(entries_, &DesktopEntry::id)});
    }
    const auto first = [this](const std::vector<qint32>& index, EntryText text,
                              const QString& key) {
        return findFolded(index, entries_, text, key);
    };
    // The first entry, in the catalog's order, whose StartupWMClass names the class or the
    // instance.
    const qsizetype byClass =
        first(windowClassIndex_->byStartupWMClass, &DesktopEntry::startupWMClass, wmClass);
    const qsizetype byInstance =
        first(windowClassIndex_->byStartupWMClass, &DesktopEntry::startupWMClass, wmInstance);
    qsizetype found =
        byClass < 0 ? byInstance : (byInstance < 0 ? byClass : std::min(byClass, byInstance));
    if (found < 0) {
        found = first(windowClassIndex_->byFoldedId, &DesktopEntry::id, wmClass);
    }
    if (found < 0) {
        return std::nullopt;
    }
    return entries_.at(found);
}

} // namespace lullwick
