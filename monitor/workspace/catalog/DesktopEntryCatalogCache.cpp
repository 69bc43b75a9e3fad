// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopEntryCatalogCache.h"

#include "monitor/files/BoundedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lullwick {

namespace {

// Keeps a reading of the desktop files as one compact binary file and turns it back into a
// snapshot. Saving filters out what changed too recently, has `encode` lay the rest out through a
// growing `Writer`, and renames a finished temporary file into place. Loading checks the folder,
// reads a bounded file and has `decode` walk it with a `Reader`. The two walk the same fields in
// the same order, so a change to one needs the same change in the other and a new `kVersion`.
// Listings come after the files because they name files by place, and one bad field makes `decode`
// give up the whole snapshot.
constexpr QByteArrayView kMagic("LWKCATLG");
const QString kFileName = QStringLiteral("catalog");

// These bits are written to disk in one byte, so giving one another meaning needs a new
// `kVersion`.
enum Flag : quint8 { dbusActivatable = 1, terminal = 2, noDisplay = 4 };

/// Writes into room made ahead, so that a number or a text costs a copy and no call.
class Writer {
public:
    explicit Writer(qsizetype expected) : out_(expected, Qt::Uninitialized) {}

    template <typename T> void number(T value) {
        // A fixed byte order keeps the layout the same on every machine.
        const T little = qToLittleEndian(value);
        std::memcpy(room(sizeof(T)), &little, sizeof(T));
    }
    void bytes(QByteArrayView value) {
        std::memcpy(room(value.size()), value.data(), static_cast<std::size_t>(value.size()));
    }
    void text(const QString& value) {
        const auto* in = reinterpret_cast<const char16_t*>(value.constData());
        const qsizetype size = value.size();
        // Nearly every text is ASCII, whose UTF-8 is its characters: copied as it is looked at,
        // and converted only when a character beyond it turns up.
        number(static_cast<quint32>(size));
        // The pointer is good only until the next call of `room`, which may move the buffer.
        char* to = room(size);
        char16_t seen = 0;
        for (qsizetype i = 0; i < size; ++i) {
            // Or-ing all characters together leaves one test after the loop: the result is below
            // 0x80 only if each of them was.
            seen |= in[i];
            to[i] = static_cast<char>(in[i]);
        }
        if (seen < 0x80) {
            return;
        }
        // Takes back the size and the narrowed characters, then writes the text anew. A lone "é"
        // first took 4 + 1 bytes; those 5 are given back, and a size of 2 and its two UTF-8 bytes
        // follow.
        size_ -= 4 + size;
        const QByteArray utf8 = value.toUtf8();
        number(static_cast<quint32>(utf8.size()));
        bytes(utf8);
    }
    QByteArray take() && {
        // Cuts off the room that was made ahead but not used; without this the file would end in
        // uninitialized bytes. Callable only on a writer being given up, as the buffer is moved
        // out.
        out_.truncate(size_);
        return std::move(out_);
    }

private:
    // Hands out the next `size` bytes and counts them as written, so the caller must fill all of
    // them.
    char* room(qsizetype size) {
        if (out_.size() - size_ < size) {
            // Doubling keeps the number of moves low, and the other bound covers a single text
            // larger than that. With 64 bytes of room and 60 used, asking for 10 gives 128.
            out_.resize(std::max(2 * out_.size(), size_ + size));
        }
        char* at = out_.data() + size_;
        size_ += size;
        return at;
    }

    QByteArray out_;
    qsizetype size_ = 0;
};

// Walks bytes it does not own, which must outlive it. Every step checks what is left before it
// moves, so `at_` never passes the end. A failed read may already have consumed a size, so callers
// give up at the first false instead of trying again.
class Reader {
public:
    explicit Reader(QByteArrayView in) : in_(in) {}
    template <typename T> bool number(T& value) {
        if (in_.size() - at_ < static_cast<qsizetype>(sizeof(T))) {
            return false;
        }
        value = qFromLittleEndian<T>(in_.data() + at_);
        at_ += sizeof(T);
        return true;
    }
    bool text(QString& value) {
        quint32 size = 0;
        if (!number(size) || in_.size() - at_ < static_cast<qsizetype>(size)) {
            return false;
        }
        // Makes a copy, so the text does not depend on the input bytes afterwards.
        value = QString::fromUtf8(in_.sliced(at_, size));
        at_ += size;
        return true;
    }
    /// A count of items of at least `smallest` bytes each that the rest can hold.
    bool count(quint32& value, qsizetype smallest) {
        // Bounds the count by what the rest could hold before a caller makes room for it. With 100
        // bytes left and items of at least 45, a count of 2 passes and 3 fails, so a damaged
        // number cannot ask for gigabytes.
        return number(value) && static_cast<qsizetype>(value) <= (in_.size() - at_) / smallest;
    }
    bool magic(QByteArrayView expected) {
        if (in_.size() - at_ < expected.size() || in_.sliced(at_, expected.size()) != expected) {
            return false;
        }
        at_ += expected.size();
        return true;
    }
    bool atEnd() const { return at_ == in_.size(); }
    qsizetype at() const { return at_; }
    /// The bytes read since `from`.
    QByteArrayView since(qsizetype from) const { return in_.sliced(from, at_ - from); }
    // Moves past a text with the same bounds check as `text`, but without decoding it.
    bool skipText() {
        quint32 size = 0;
        if (!number(size) || in_.size() - at_ < static_cast<qsizetype>(size)) {
            return false;
        }
        at_ += size;
        return true;
    }

private:
    QByteArrayView in_;
    qsizetype at_ = 0;
};

// Five numbers of 8 bytes each; the `5 * 8` in the smallest sizes used when reading counts on
// this.
void writeStamp(Writer& out, const DesktopFileStamp& stamp) {
    out.number(stamp.device);
    out.number(stamp.inode);
    out.number(stamp.size);
    out.number(stamp.modifiedNs);
    out.number(stamp.changedNs);
}

bool readStamp(Reader& in, DesktopFileStamp& stamp) {
    return in.number(stamp.device) && in.number(stamp.inode) && in.number(stamp.size) &&
           in.number(stamp.modifiedNs) && in.number(stamp.changedNs);
}

/// A path under a root as a listing names it: no step up or out, none hidden, no empty one.
bool isListedPath(QStringView path) {
    bool stepStarts = true;
    for (const QChar c : path) {
        // Only the first character of a step matters: "kde/org.app.desktop" passes, while "/a",
        // "a//b", "../a" and "kde/.a" do not.
        if (stepStarts && (c == u'/' || c == u'.')) {
            return false;
        }
        stepStarts = c == u'/';
    }
    // Still true here for an empty path or one ending in a slash, and both are refused.
    return !stepStarts;
}

/// The folder of a listed file, relative to the root.
QStringView folderOf(QStringView file) {
    // "kde/a.desktop" gives "kde"; "a.desktop" gives an empty view, which equals the root's own
    // path in a listing.
    const qsizetype slash = file.lastIndexOf(u'/');
    return slash < 0 ? QStringView() : file.first(slash);
}

// Reads one listing and checks it against the files already decoded. On false the listing is left
// half filled, and the caller drops it with the snapshot.
bool readListing(Reader& in, const std::vector<DesktopEntryCatalogSnapshot::File>& readings,
                 DesktopEntryCatalogSnapshot::Listing& listing) {
    quint32 folders = 0;
    quint32 files = 0;
    // A folder takes at least its path's size and its stamp, 44 bytes.
    constexpr qsizetype smallestFolder = 4 + 5 * 8;
    if (!in.text(listing.root) || !QDir::isAbsolutePath(listing.root) ||
        !in.count(folders, smallestFolder) || folders == 0) {
        return false;
    }
    listing.folders.resize(folders);
    for (auto folder = listing.folders.begin(); folder != listing.folders.end(); ++folder) {
        // The root first, each folder after the one it is in: a change anywhere is seen.
        const bool root = folder == listing.folders.begin();
        // The first folder must have an empty path and every other one a path that is not empty.
        if (!in.text(folder->path) || root != folder->path.isEmpty() ||
            !readStamp(in, folder->stamp)) {
            return false;
        }
        // The search covers only the folders before this one, so "kde/games" is accepted only
        // after "kde".
        if (!root && (!isListedPath(folder->path) ||
                      std::none_of(listing.folders.begin(), folder, [&](const auto& parent) {
                          return parent.path == folderOf(folder->path);
                      }))) {
            return false;
        }
    }
    // A listed file takes at least its 4-byte number.
    if (!in.count(files, 4)) {
        return false;
    }
    listing.files.resize(files);
    for (auto& file : listing.files) {
        // The place in `readings` plus one, so that 0 is free to mean that a path follows: 3
        // stands for `readings[2]`.
        quint32 read = 0;
        if (!in.number(read)) {
            return false;
        }
        // Points into the path of this listed file or of the reading; neither list is resized
        // during the loop.
        QStringView relative;
        if (read == 0) {
            if (!in.text(file.path)) {
                return false;
            }
            relative = file.path;
        } else {
            // Most are a file read, under the root.
            if (read > readings.size()) {
                return false;
            }
            file.read = read - 1;
            const QString& path = readings[read - 1].path;
            // The length is tested first so that the index behind the root exists. The slash there
            // matters: under "/usr/share/applications", "/usr/share/applications-x/a.desktop"
            // shares the prefix but is not in the folder.
            if (path.size() <= listing.root.size() + 1 || !path.startsWith(listing.root) ||
                path[listing.root.size()] != u'/') {
                return false;
            }
            relative = QStringView(path).sliced(listing.root.size() + 1);
        }
        // Both kinds of file go through the same test, as a path taken from a reading has only
        // been checked to be absolute.
        if (!isListedPath(relative) || !relative.endsWith(u".desktop")) {
            return false;
        }
        // A file of a folder not stamped would not be seen to go.
        const QStringView folder = folderOf(relative);
        if (std::none_of(listing.folders.begin(), listing.folders.end(),
                         [&](const auto& listed) { return listed.path == folder; })) {
            return false;
        }
    }
    return true;
}

/// Lists of categories already read, by their bytes: many entries share one, and share it
/// then.
using CategoryLists = QHash<QByteArrayView, QStringList>;

// Goes over the list twice: first only to find where it ends, then, if no equal list was seen, to
// decode it. An equal list is handed out as an implicitly shared copy, without decoding its texts
// again.
bool readCategories(Reader& in, QStringList& categories, CategoryLists& seen) {
    const qsizetype from = in.at();
    quint32 count = 0;
    if (!in.count(count, sizeof(quint32))) {
        return false;
    }
    for (quint32 i = 0; i < count; ++i) {
        if (!in.skipText()) {
            return false;
        }
    }
    // Starts at the count, so the second reader can begin with it and equal bytes mean equal
    // lists.
    const QByteArrayView written = in.since(from);
    if (const auto found = seen.constFind(written); found != seen.constEnd()) {
        categories = *found;
        return true;
    }
    Reader again(written);
    // The results need no check from here on: the first pass has already found the count and every
    // text to lie within these bytes.
    again.number(count);
    categories.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        QString category;
        again.text(category);
        categories.append(std::move(category));
    }
    // The key is a view into the input, not a copy, so the table must not be used once those bytes
    // are gone.
    seen.insert(written, categories);
    return true;
}

// Reads the fields in the order `encode` writes them. The entry's path is not among them; `decode`
// sets it from the file's.
bool readEntry(Reader& in, DesktopEntry& entry, CategoryLists& categoryLists) {
    quint8 flags = 0;
    if (!in.text(entry.name) || !in.text(entry.icon) || !in.text(entry.startupWMClass) ||
        !in.text(entry.exec) || !in.text(entry.tryExec) || !in.text(entry.workingFolder) ||
        !in.number(flags) || !readCategories(in, entry.categories, categoryLists)) {
        return false;
    }
    entry.dbusActivatable = (flags & dbusActivatable) != 0;
    entry.terminal = (flags & terminal) != 0;
    entry.noDisplay = (flags & noDisplay) != 0;
    return true;
}

/// The folder is the user's own and no one else may put files in it.
bool isOwnFolder(const QByteArray& folder) {
    struct stat info {};
    // `lstat` does not follow a link in the last place of the path, so a link to a folder is
    // refused. Mode 0755 passes; 0775 fails for its group write bit.
    return ::lstat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

DesktopEntryCatalogCache::DesktopEntryCatalogCache(QString folder,
                                                   std::chrono::nanoseconds unsettled)
    : folder_(std::move(folder)), unsettledNs_(unsettled.count()) {}

QString DesktopEntryCatalogCache::standardFolder() {
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    // A relative entry is invalid and would depend on the working folder.
    const QString root =
        QDir::isAbsolutePath(cache) ? cache : QDir::homePath() + QStringLiteral("/.cache");
    return QDir::cleanPath(root + QStringLiteral("/lullwick"));
}

QString DesktopEntryCatalogCache::filePath() const {
    return folder_ + u'/' + kFileName;
}

std::optional<DesktopEntryCatalogSnapshot> DesktopEntryCatalogCache::load() const {
    // Comes before the file is opened: in a folder others can write to, the file could be replaced
    // by them.
    if (!isOwnFolder(QFile::encodeName(folder_))) {
        return std::nullopt;
    }
    const auto bytes = BoundedFile::readOwn(filePath(), kLargestFile);
    if (!bytes) {
        return std::nullopt;
    }
    return decode(*bytes.bytes);
}

bool DesktopEntryCatalogCache::save(const DesktopEntryCatalogSnapshot& snapshot) const {
    const QByteArray folder = QFile::encodeName(folder_);
    // Makes only the parents. The last folder is left to `mkdir`, which gives it mode 0700; if a
    // parent could not be made, `mkdir` fails and the save ends there.
    QDir().mkpath(QFileInfo(folder_).path());
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    // `EEXIST` also comes for a file, a link or someone else's folder, so what is there is looked
    // at even after `mkdir`.
    if (!isOwnFolder(folder)) {
        return false;
    }
    // In the same folder as the final file, since a rename replaces a file in one step only within
    // one file system.
    QByteArray temporary = folder + "/." + QFile::encodeName(kFileName) + ".XXXXXX";
    // Made with mode 0600.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // The new file's time is the file system's own now.
    struct stat made {};
    bool written = ::fstat(fd, &made) == 0;
    if (written) {
        const qint64 now =
            static_cast<qint64>(made.st_mtim.tv_sec) * 1'000'000'000 + made.st_mtim.tv_nsec;
        DesktopEntryCatalogSnapshot settled;
        settled.locale = snapshot.locale;
        const auto isSettled = [&](const DesktopFileStamp& stamp) {
            // Uses the change time, which programs cannot set at will as they can the modification
            // time. With 2 s and a `now` of 100 s, a stamp of 97 s is kept, while 98 s and 99 s
            // are left out.
            return stamp.changedNs < now - unsettledNs_;
        };
        // Where each file kept is now, -1 for one left out.
        std::vector<qsizetype> placeOf(snapshot.files.size(), -1);
        // Leaving files out shifts those behind them. If the second of three is unsettled,
        // `placeOf` becomes 0, -1, 1.
        for (std::size_t i = 0; i < snapshot.files.size(); ++i) {
            if (isSettled(snapshot.files[i].stamp)) {
                placeOf[i] = static_cast<qsizetype>(settled.files.size());
                settled.files.push_back(snapshot.files[i]);
            }
        }
        for (const auto& listing : snapshot.listings) {
            // One unsettled folder drops the whole listing, as a file could still appear there
            // without a new stamp. The settled files of that tree stay in `files`.
            if (!std::all_of(listing.folders.begin(), listing.folders.end(),
                             [&](const auto& folder) { return isSettled(folder.stamp); })) {
                continue;
            }
            // A file left out is still listed, by its path.
            auto kept = listing;
            for (auto& file : kept.files) {
                // Already listed by its path, so there is no place to move.
                if (file.read < 0 || file.read >= static_cast<qsizetype>(placeOf.size())) {
                    continue;
                }
                const qsizetype place = placeOf[file.read];
                const QString& path = snapshot.files[file.read].path;
                if (place < 0 && path.size() > listing.root.size() + 1) {
                    // With the places 0, -1, 1, the third file's `read` goes from 2 to 1, while
                    // the second gets its path relative to the root and a `read` of -1.
                    file.path = path.sliced(listing.root.size() + 1);
                }
                file.read = place;
            }
            settled.listings.push_back(std::move(kept));
        }
        const QByteArray bytes = encode(settled);
        qsizetype done = 0;
        // `write` may take only part of the bytes, so the loop goes on from `done`. An interrupted
        // call is repeated; any other error, or a call that takes nothing, ends the loop as a
        // failure.
        while (written && done < bytes.size()) {
            const ssize_t n =
                ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            written = n > 0;
            done += n > 0 ? n : 0;
        }
    }
    // No fsync: it would hold the event loop on a busy disk, and a file cut short by a crash
    // only costs a full reading.
    written = ::close(fd) == 0 && written;
    // The rename is tried only for a complete file. If either fails, the temporary is removed and
    // the earlier cache file stays as it was.
    if (!written || ::rename(temporary.constData(),
                             (folder + '/' + QFile::encodeName(kFileName)).constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

QByteArray DesktopEntryCatalogCache::encode(const DesktopEntryCatalogSnapshot& snapshot) {
    // Room for a few hundred bytes a file, so that the text grows in few steps.
    Writer out(static_cast<qsizetype>(snapshot.files.size()) * 512 + 64);
    out.bytes(kMagic);
    out.number(kVersion);
    out.text(snapshot.locale);
    out.number(static_cast<quint32>(snapshot.files.size()));
    for (const auto& file : snapshot.files) {
        out.text(file.path);
        writeStamp(out, file.stamp);
        // The mark tells whether an entry follows, so a file that gives none is still remembered
        // and need not be opened again.
        out.number(static_cast<quint8>(file.entry ? 1 : 0));
        if (const auto& entry = file.entry) {
            out.text(entry->name);
            out.text(entry->icon);
            out.text(entry->startupWMClass);
            out.text(entry->exec);
            out.text(entry->tryExec);
            out.text(entry->workingFolder);
            out.number(static_cast<quint8>((entry->dbusActivatable ? dbusActivatable : 0) |
                                           (entry->terminal ? terminal : 0) |
                                           (entry->noDisplay ? noDisplay : 0)));
            out.number(static_cast<quint32>(entry->categories.size()));
            for (const QString& category : entry->categories) {
                out.text(category);
            }
        }
    }
    out.number(static_cast<quint32>(snapshot.listings.size()));
    for (const auto& listing : snapshot.listings) {
        out.text(listing.root);
        out.number(static_cast<quint32>(listing.folders.size()));
        for (const auto& folder : listing.folders) {
            out.text(folder.path);
            writeStamp(out, folder.stamp);
        }
        out.number(static_cast<quint32>(listing.files.size()));
        for (const auto& file : listing.files) {
            // A place outside `files` is written like a file not read, by its path, since
            // `readListing` would refuse the number.
            if (file.read >= 0 && file.read < static_cast<qsizetype>(snapshot.files.size())) {
                out.number(static_cast<quint32>(file.read + 1));
                continue;
            }
            out.number(quint32{0});
            out.text(file.path);
        }
    }
    return std::move(out).take();
}

std::optional<DesktopEntryCatalogSnapshot> DesktopEntryCatalogCache::decode(QByteArrayView bytes) {
    Reader in(bytes);
    quint32 version = 0;
    quint32 files = 0;
    DesktopEntryCatalogSnapshot snapshot;
    // The smallest file: its path's size, a stamp and the entry's mark.
    constexpr qsizetype smallestFile = 4 + 5 * 8 + 1;
    // Evaluated from left to right, so nothing behind the version is read unless it is the current
    // one. The locale is only read here, not compared.
    if (!in.magic(kMagic) || !in.number(version) || version != kVersion ||
        !in.text(snapshot.locale) || !in.count(files, smallestFile)) {
        return std::nullopt;
    }
    snapshot.files.reserve(files);
    // Shared by all entries of this call and gone with it, so its views never outlive `bytes`.
    CategoryLists categoryLists;
    for (quint32 i = 0; i < files; ++i) {
        DesktopEntryCatalogSnapshot::File file;
        quint8 hasEntry = 0;
        // The mark must be 0 or 1 and the path absolute; anything else means damaged data.
        if (!in.text(file.path) || !readStamp(in, file.stamp) || !in.number(hasEntry) ||
            hasEntry > 1 || !(file.path.startsWith(u'/') || QDir::isAbsolutePath(file.path))) {
            return std::nullopt;
        }
        if (hasEntry == 1) {
            DesktopEntry entry;
            if (!readEntry(in, entry, categoryLists)) {
                return std::nullopt;
            }
            entry.path = file.path;
            file.entry = std::move(entry);
        }
        snapshot.files.push_back(std::move(file));
    }
    quint32 listings = 0;
    // The smallest listing: its root's size and its counts.
    constexpr qsizetype smallestListing = 3 * 4;
    if (!in.count(listings, smallestListing)) {
        return std::nullopt;
    }
    snapshot.listings.resize(listings);
    for (auto& listing : snapshot.listings) {
        // Needs `snapshot.files` complete, as a listed file may refer to any place in it.
        if (!readListing(in, snapshot.files, listing)) {
            return std::nullopt;
        }
    }
    // Bytes left over mean that the counts do not fit the data, so the snapshot is refused
    // although every field could be read.
    if (!in.atEnd()) {
        return std::nullopt;
    }
    return snapshot;
}

} // namespace lullwick
