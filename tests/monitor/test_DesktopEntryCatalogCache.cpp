// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/workspace/catalog/DesktopEntryCatalog.h"
#include "monitor/workspace/catalog/DesktopEntryCatalogCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lullwick;

namespace {

// Checks that a cache of the last reading spares a later start the opening of entries and the
// listing of folders without changing what the catalog knows. The fixture's start() is the path
// under test: load the cache, lend it to an unread catalog, reload, and save again if something
// changed. Counts of opened files and listed folders show what was spared, and a catalog built
// without a cache gives the entries to compare with. The format tests encode and decode snapshots
// made by hand. Parameterised tests change the folders or damage the cache file between two
// starts.
QString entryText(const QString& name, const QString& extra = {}) {
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\n%2").arg(name, extra);
}

/// Until the file system's clock has moved on, so that whatever its tick, a change from now on
/// gives a folder another stamp than the one it had.
void waitForTheClockToMove() {
    timespec start{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &start);
    // Starts out equal, so the clock is read at least once more. The loop gives up the processor
    // while it waits for the next tick.
    timespec now = start;
    while (now.tv_sec == start.tv_sec && now.tv_nsec == start.tv_nsec) {
        ::sched_yield();
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    }
}

class DesktopEntryCatalogCacheTest : public ::testing::Test {
protected:
    // Six files in three folders. Five of them decide an ID: Editor, kde-viewer, Masked, Player
    // and Notes. Four entries remain, as Masked is hidden. The counts in the tests below rest on
    // these numbers, so a file added here changes them.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QLocale::setDefault(QLocale::c());
        // Fills nearly every field, so that one lost on the way through the cache shows when the
        // entries are compared. The German name serves the test that changes the language.
        write("home", "org.example.Editor.desktop",
              entryText("Editor", "Name[de]=Bearbeiter\nIcon=editor\nStartupWMClass=ed\n"
                                  "Exec=editor %U\nDBusActivatable=true\nTryExec=editor\n"
                                  "Path=/srv\nTerminal=true\nCategories=Utility;Office;\n"
                                  "NoDisplay=true\n"));
        // Makes a subfolder, which has a stamp of its own and lends its name to the ID.
        write("home", "kde/viewer.desktop", entryText("Viewer"));
        // The user's hidden copy masks the system's entry on a warm start too.
        write("home", "org.example.Masked.desktop", entryText("Masked", "Hidden=true\n"));
        write("sys", "org.example.Masked.desktop", entryText("Masked System"));
        write("sys", "org.example.Player.desktop", entryText("Player"));
        write("sys", "org.example.Notes.desktop", entryText("Notes"));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    QString folder(const QString& name) const { return dir_.filePath(name + "/applications"); }
    // Lies beside the application folders, so writing the cache does not change a stamp that it
    // records. Nothing here creates it; saving has to.
    QString cacheFolder() const { return dir_.filePath("cache/lullwick"); }
    QStringList folders() const { return {folder("home"), folder("sys")}; }
    // An existing file is emptied and written in place, so it stays the same file and its times
    // alone give the change away.
    QString write(const QString& folderName, const QString& relative, const QString& text) {
        const QString path = folder(folderName) + u'/' + relative;
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        return path;
    }
    /// The files just written count as settled, as a test cannot wait for them to age: even
    /// those changed in the same tick of the file system's clock as the cache's writing.
    DesktopEntryCatalogCache cache() const {
        return DesktopEntryCatalogCache(cacheFolder(), -std::chrono::hours(1));
    }
    /// A start as the program makes it: the cache loaded if it can be, the folders read, the
    /// cache written again.
    DesktopEntryCatalog start(const DesktopEntryCatalogCache& used) const {
        // Left unread on purpose: a catalog that read its folders at once would have opened
        // everything before the cache could be lent to it.
        DesktopEntryCatalog catalog(folders(), DesktopEntryCatalog::Reading::later);
        // Without a usable cache this step is left out, and the reload reads everything as on a
        // first start.
        if (auto kept = used.load()) {
            catalog.reuse(std::move(*kept));
        }
        catalog.reload();
        // A start that found nothing new leaves the cache file alone.
        if (catalog.changedAtLastReading()) {
            used.save(catalog.snapshot());
        }
        return catalog;
    }
    DesktopEntryCatalog start() const { return start(cache()); }
    // The measure for the other catalogs: the same folders read with no cache.
    QList<DesktopEntry> fullReading() const { return DesktopEntryCatalog(folders()).entries(); }

    QTemporaryDir dir_;
};

TEST_F(DesktopEntryCatalogCacheTest, ALaterStartOpensNoUnchangedEntryAndKnowsThemAll) {
    // There is no cache yet, so this start opens the files and writes one for the next.
    const DesktopEntryCatalog cold = start();
    ASSERT_TRUE(cache().load());
    // Five files decide, the system's masked copy is never opened.
    EXPECT_EQ(cold.filesOpened(), 5);
    ASSERT_EQ(cold.entries().size(), 4);

    const DesktopEntryCatalog warm = start();
    EXPECT_EQ(warm.filesOpened(), 0);
    // What was lent counts as the last reading, so finding the same again is no change, and the
    // cache is not written a second time.
    EXPECT_FALSE(warm.changedAtLastReading());
    EXPECT_EQ(warm.entries(), cold.entries());
    EXPECT_EQ(warm.entries(), fullReading());
    // A kept hidden file must go on masking. Were it left out of the cache, the system's copy
    // would come back on the second start.
    EXPECT_FALSE(warm.find("org.example.Masked"));
    EXPECT_EQ(warm.find("kde-viewer")->path, folder("home") + "/kde/viewer.desktop");
    // The lookup by window class has to work for entries taken from the cache as well, still
    // without regard to case.
    EXPECT_EQ(warm.findByWindowClass("ED", {})->id, "org.example.Editor");
}

TEST_F(DesktopEntryCatalogCacheTest, ALaterStartListsNoFolderThatKeptItsStamp) {
    // The user's folder, its kde subfolder and the system's.
    EXPECT_EQ(start().foldersListed(), 3);
    const DesktopEntryCatalog warm = start();
    // The stamps of the three folders are the kept ones, so the lists of their files come from the
    // cache.
    EXPECT_EQ(warm.foldersListed(), 0);
    EXPECT_FALSE(warm.changedAtLastReading());
    EXPECT_EQ(warm.entries(), fullReading());
}

// A link may point at a file, a folder or nothing, and change with no folder changing.
TEST_F(DesktopEntryCatalogCacheTest, ATreeWithALinkIsListedAtEveryStart) {
    // The target does not exist yet, and its name does not end in ".desktop", so it will not
    // become an entry of its own in the system's folder.
    const QString target = folder("sys") + "/other/late.txt";
    ASSERT_TRUE(QFile::link(target, folder("home") + "/org.example.Late.desktop"));
    start();
    const DesktopEntryCatalog before = start();
    // The user's folder and its kde subfolder, which form the tree with the link. The system's
    // tree has no link and is taken from the cache.
    EXPECT_EQ(before.foldersListed(), 2);
    EXPECT_FALSE(before.find("org.example.Late"));
    // Nothing in the user's tree changes here: the link stays as it was and merely begins to lead
    // somewhere.
    write("sys", "other/late.txt", entryText("Late"));
    const DesktopEntryCatalog after = start();
    EXPECT_EQ(after.find("org.example.Late")->name, "Late");
    EXPECT_EQ(after.entries(), fullReading());
}

TEST_F(DesktopEntryCatalogCacheTest, AChangedAddedAndRemovedEntryArePickedUp) {
    start();
    // The same size, changed in place: only the file's own times tell.
    write("sys", "org.example.Player.desktop", entryText("Rlayer"));
    write("sys", "org.example.Added.desktop", entryText("Added"));
    ASSERT_TRUE(QFile::remove(folder("sys") + "/org.example.Notes.desktop"));
    // The user's mask gone: the system's entry is read now.
    ASSERT_TRUE(QFile::remove(folder("home") + "/org.example.Masked.desktop"));

    const DesktopEntryCatalog later = start();
    // The changed Player, the new one, and the system's Masked, which is opened for the first time
    // now that nothing masks it.
    EXPECT_EQ(later.filesOpened(), 3);
    EXPECT_TRUE(later.changedAtLastReading());
    EXPECT_EQ(later.entries(), fullReading());
    EXPECT_EQ(later.find("org.example.Player")->name, "Rlayer");
    EXPECT_TRUE(later.find("org.example.Added"));
    EXPECT_FALSE(later.find("org.example.Notes"));
    EXPECT_EQ(later.find("org.example.Masked")->name, "Masked System");

    // The start before has saved what it found, so the three files are not opened again.
    EXPECT_EQ(start().filesOpened(), 0);
}

TEST_F(DesktopEntryCatalogCacheTest, AFileReplacedOrALinkPointedElsewhereIsReadAgain) {
    const QString notes = folder("sys") + "/org.example.Notes.desktop";
    // Has no ".desktop" suffix, so it is read only through the link made below.
    const QString other = write("sys", "other/notes.txt", entryText("Other"));
    start();
    // Same size, but a new file in its place.
    const QString replacement = write("sys", "replacement.txt", entryText("Nites"));
    // The rename puts another file under the old name, with a text of the same length. The content
    // must come from the new file and not from what was kept under that path.
    ASSERT_EQ(::rename(QFile::encodeName(replacement), QFile::encodeName(notes)), 0);
    // The link lies in the first folder, so it also takes over the ID that the system's Player had
    // until now.
    ASSERT_TRUE(QFile::link(other, folder("home") + "/org.example.Player.desktop"));
    const DesktopEntryCatalog later = start();
    EXPECT_EQ(later.find("org.example.Notes")->name, "Nites");
    EXPECT_EQ(later.find("org.example.Player")->name, "Other");
    EXPECT_EQ(later.entries(), fullReading());
}

TEST_F(DesktopEntryCatalogCacheTest, NamesReadInAnotherLanguageAreReadAgain) {
    start();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const DesktopEntryCatalog german = start();
    // A kept entry has one name, already chosen for the old language. None can be reused, not even
    // those without a German name, so all five files are opened.
    EXPECT_EQ(german.filesOpened(), 5);
    EXPECT_EQ(german.find("org.example.Editor")->name, "Bearbeiter");
}

TEST_F(DesktopEntryCatalogCacheTest, AFileJustChangedIsNotKeptAsSettled) {
    // With the real margin, every file here was written within it.
    const DesktopEntryCatalogCache careful(cacheFolder());
    // Writes the cache, but the files in it are too young to be relied on: one could change again
    // within the same clock tick and keep its stamp.
    start(careful);
    // Nothing has changed, yet each file is opened again.
    EXPECT_EQ(start(careful).filesOpened(), 5);
}

// A reading finds each kept file at the place after the last one; a cache of another order
// (as no start writes, but one may find) still lends every file.
TEST_F(DesktopEntryCatalogCacheTest, AKeptReadingInAnotherOrderStillLendsEveryFile) {
    // The snapshot goes straight from one catalog to the other, without a cache file in between.
    DesktopEntryCatalogSnapshot kept = DesktopEntryCatalog(folders()).snapshot();
    std::reverse(kept.files.begin(), kept.files.end());
    DesktopEntryCatalog catalog(folders(), DesktopEntryCatalog::Reading::later);
    // Must come before the reload, which is where the kept files are looked up.
    catalog.reuse(std::move(kept));
    catalog.reload();
    EXPECT_EQ(catalog.filesOpened(), 0);
    EXPECT_FALSE(catalog.changedAtLastReading());
    EXPECT_EQ(catalog.entries(), fullReading());
}

TEST_F(DesktopEntryCatalogCacheTest, AReadingAgainOpensEveryFileAndTellsWhetherOneChanged) {
    DesktopEntryCatalog catalog(folders());
    // With no earlier reading to compare with, the first one counts as a change; a start without a
    // cache saves for that reason.
    EXPECT_TRUE(catalog.changedAtLastReading());
    catalog.reload();
    EXPECT_FALSE(catalog.changedAtLastReading());
    // The last reading may have missed a second change in the same tick: no file is taken
    // from it.
    EXPECT_EQ(catalog.filesOpened(), 5);
    // The new name has as many letters as the old one, so the size of the file does not give the
    // change away.
    write("sys", "org.example.Player.desktop", entryText("Rlayer"));
    catalog.reload();
    EXPECT_TRUE(catalog.changedAtLastReading());
    EXPECT_EQ(catalog.entries(), fullReading());
    ASSERT_TRUE(QFile::remove(folder("sys") + "/org.example.Notes.desktop"));
    catalog.reload();
    // Fewer files are a change too, even when each one left is as it was.
    EXPECT_TRUE(catalog.changedAtLastReading());
}

TEST_F(DesktopEntryCatalogCacheTest, IsWrittenPrivatelyInOneStep) {
    start();
    struct stat folderInfo {};
    struct stat fileInfo {};
    // lstat does not follow a link, so a link in place of the folder or the file would be seen as
    // such.
    ASSERT_EQ(::lstat(QFile::encodeName(cacheFolder()), &folderInfo), 0);
    ASSERT_EQ(::lstat(QFile::encodeName(cache().filePath()), &fileInfo), 0);
    // The mask removes the file type but keeps the set-ID and sticky bits, so none of those may be
    // set either.
    EXPECT_EQ(folderInfo.st_mode & 07777, 0700u);
    EXPECT_EQ(fileInfo.st_mode & 07777, 0600u);
    EXPECT_TRUE(S_ISREG(fileInfo.st_mode));
    // Hidden names are listed as well, so a temporary file left over from the writing would show
    // up beside the cache.
    EXPECT_EQ(QDir(cacheFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"catalog"});
}

TEST_F(DesktopEntryCatalogCacheTest, AForeignFolderIsNeitherReadNorWritten) {
    start();
    // Anyone may now write into the folder, so what lies there need not come from this program.
    ASSERT_EQ(::chmod(QFile::encodeName(cacheFolder()), 0777), 0);
    EXPECT_FALSE(cache().load());
    // The snapshot itself is in order; the state of the folder is the one reason to refuse it.
    EXPECT_FALSE(cache().save(DesktopEntryCatalog(folders()).snapshot()));
}

TEST(DesktopEntryCatalogCacheFormat, KeepsEveryFieldAndRefusesEveryCutOfIt) {
    // Filled by hand and with no files behind it, so this tests the format alone.
    DesktopEntryCatalogSnapshot snapshot;
    snapshot.locale = "de_DE";
    DesktopEntry entry{"a",  "/apps/a.desktop",     "Ä", "icon", "Class", "a %U", true, "a", "/srv",
                       true, {"Utility", "Office"}, true};
    // The numbers all differ, so two parts of a stamp swapped on the way would show in the
    // comparison.
    snapshot.files.push_back({"/apps/a.desktop", {1, 2, 3, 4, 5}, entry});
    // A file without an entry: it was read and found to give none, which a later start needs to
    // know in order not to open it again.
    snapshot.files.push_back({"/apps/hidden.desktop", {6, 7, 8, 9, 10}, std::nullopt});
    // Two files read, one passed over.
    snapshot.listings.push_back({"/apps",
                                 {{"", {11, 12, 13, 14, 15}}, {"kde", {16, 17, 18, 19, 20}}},
                                 {{0, {}}, {1, {}}, {-1, "kde/b.desktop"}}});
    // The paths agree with each other: both files lie below the listing's root, and 0 and 1 are
    // their places in the list above. Decoding refuses a listing for which this does not hold.
    const QByteArray bytes = DesktopEntryCatalogCache::encode(snapshot);
    auto decoded = DesktopEntryCatalogCache::decode(bytes);
    ASSERT_TRUE(decoded);
    // The ID comes from where the file is found, not from the cache.
    decoded->files[0].entry->id = "a";
    EXPECT_EQ(*decoded, snapshot);
    // Goes through each length from nothing up to one byte short of the whole. A cut may fall
    // inside a number, a text or a count, and none may be taken for a shorter but valid cache.
    for (qsizetype size = 0; size < bytes.size(); ++size) {
        EXPECT_FALSE(DesktopEntryCatalogCache::decode(bytes.first(size))) << size;
    }
    // A byte too many is refused as well: the content has to end exactly where the data does.
    EXPECT_FALSE(DesktopEntryCatalogCache::decode(bytes + '\0'));
}

// A free function, because the changes listed below are lambdas outside the fixture and cannot
// call its write().
void writeFile(const QString& path, const QString& text) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

/// A change within a tree, which only the stamp of the folder it is in tells.
struct FolderChange {
    // Becomes part of the test's name, so it may hold letters and digits but no spaces.
    const char* name;
    std::function<void(const QString& home, const QString& sys)> apply;
    // The ID to look for after the change; `found` says whether it must be there.
    const char* id;
    bool found;
};

void PrintTo(const FolderChange& change, std::ostream* out) {
    *out << change.name;
}

class FolderChangeTest : public DesktopEntryCatalogCacheTest,
                         public ::testing::WithParamInterface<FolderChange> {};

TEST_P(FolderChangeTest, IsSeenByALaterStartThatListsTheTreeAgain) {
    // Leaves a cache with the listings of all three folders, which the change then makes out of
    // date.
    start();
    // If the change fell into the same tick as the folder's last one, its stamp could stay the
    // same and the change could not be seen.
    waitForTheClockToMove();
    GetParam().apply(folder("home"), folder("sys"));
    const DesktopEntryCatalog later = start();
    EXPECT_GT(later.foldersListed(), 0);
    EXPECT_EQ(later.find(GetParam().id).has_value(), GetParam().found);
    // The count above shows that something was listed again; this shows that the result is
    // complete, including the trees that did not change.
    EXPECT_EQ(later.entries(), fullReading());
    // Kept again as it is now.
    EXPECT_EQ(start().foldersListed(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderChangeTest,
    ::testing::Values(FolderChange{"addedToASubfolder",
                                   [](const QString& home, const QString&) {
                                       // Changes the stamp of kde but not that of the folder above
                                       // it, so comparing the top folders alone would miss it.
                                       writeFile(home + "/kde/added.desktop", entryText("Added"));
                                   },
                                   "kde-added", true},
                      FolderChange{"removedFromASubfolder",
                                   [](const QString& home, const QString&) {
                                       ASSERT_TRUE(QFile::remove(home + "/kde/viewer.desktop"));
                                   },
                                   "kde-viewer", false},
                      FolderChange{"aSubfolderRemoved",
                                   [](const QString& home, const QString&) {
                                       // The folder is gone together with its stamp, and a kept
                                       // listing that names it can no longer be used.
                                       ASSERT_TRUE(QDir(home + "/kde").removeRecursively());
                                   },
                                   "kde-viewer", false},
                      FolderChange{"aNewSubfolderTwoDeep",
                                   [](const QString&, const QString& sys) {
                                       // Neither folder was there before. The first one changes
                                       // the stamp of the system's folder, and the second is
                                       // reached by listing down from there.
                                       writeFile(sys + "/gnome/deep/new.desktop", entryText("New"));
                                   },
                                   "gnome-deep-new", true},
                      FolderChange{"aSubfolderRenamed",
                                   [](const QString& home, const QString&) {
                                       // The file in the folder is untouched, but its ID is made
                                       // from the folder's name and changes from kde-viewer to
                                       // plasma-viewer.
                                       ASSERT_TRUE(QDir(home).rename(QStringLiteral("kde"),
                                                                     QStringLiteral("plasma")));
                                   },
                                   "plasma-viewer", true}),
    [](const ::testing::TestParamInfo<FolderChange>& info) {
        return std::string(info.param.name);
    });

// A listing that would let a start read files out of the tree, or miss a change in it.
TEST(DesktopEntryCatalogCacheFormat, RefusesAListingThatIsNotOneOfATree) {
    using Listing = DesktopEntryCatalogSnapshot::Listing;
    const DesktopFileStamp stamp{1, 2, 3, 4, 5};
    // A list with one file that was passed over: -1 refers to no file that was read, so the path
    // is given instead.
    const auto named = [](const char* path) {
        return std::vector<Listing::Listed>{{-1, QString::fromUtf8(path)}};
    };
    // A listing needs an absolute root, the root itself, written "", as its first folder, and each
    // further folder directly below one listed before: "kde/deep" without "kde" is refused. Its
    // files have to lie in listed folders and end in ".desktop".
    const struct {
        const char* name;
        Listing listing;
    } cases[] = {
        {"relativeRoot", {"apps", {{"", stamp}}, named("a.desktop")}},
        {"noRoot", {"/apps", {}, {}}},
        {"rootNotFirst", {"/apps", {{"kde", stamp}, {"", stamp}}, {}}},
        {"folderOut", {"/apps", {{"", stamp}, {"..", stamp}}, {}}},
        {"hiddenFolder", {"/apps", {{"", stamp}, {".kde", stamp}}, {}}},
        {"folderOfNoListedFolder", {"/apps", {{"", stamp}, {"kde/deep", stamp}}, {}}},
        {"fileOut", {"/apps", {{"", stamp}}, named("../a.desktop")}},
        {"absoluteFile", {"/apps", {{"", stamp}}, named("/a.desktop")}},
        {"fileInNoListedFolder", {"/apps", {{"", stamp}}, named("kde/a.desktop")}},
        {"notADesktopFile", {"/apps", {{"", stamp}}, named("a.txt")}},
        // The snapshot's one file lies under another folder.
        {"fileReadElsewhere", {"/apps", {{"", stamp}}, {{0, {}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopEntryCatalogSnapshot snapshot;
        snapshot.locale = "C";
        // The one file that index 0 can refer to. Its path is not below "/apps", which is what the
        // last case relies on.
        snapshot.files.push_back({"/elsewhere/a.desktop", stamp, std::nullopt});
        snapshot.listings.push_back(c.listing);
        // These snapshots can be encoded, so the refusal has to come from decoding. A cache file
        // may hold anything, and its paths are checked before a start uses them.
        EXPECT_FALSE(DesktopEntryCatalogCache::decode(DesktopEntryCatalogCache::encode(snapshot)));
    }
}

/// A cache that cannot be used, made from a good one.
struct Damage {
    const char* name;
    // Gets the path of a cache file that was good until then, and works on it directly.
    std::function<void(const QString& file)> apply;
    /// False where the damage is not the program's to undo.
    bool rebuilt = true;
};

class DamagedCacheTest : public DesktopEntryCatalogCacheTest,
                         public ::testing::WithParamInterface<Damage> {};

// Writes into the existing file, which keeps its permissions, so the new content is the one reason
// to refuse it.
void replaceWith(const QString& file, const QByteArray& bytes) {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(out.write(bytes), bytes.size());
}

// EXPECT and not ASSERT: a failed ASSERT leaves with a plain return, which a function with a
// result does not allow.
QByteArray contentOf(const QString& file) {
    QFile in(file);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    return in.readAll();
}

TEST_P(DamagedCacheTest, IsIgnoredAndTheFullReadingGivesTheSameCatalog) {
    // Makes the good cache that the damage is then done to.
    start();
    const QString file = cache().filePath();
    GetParam().apply(file);
    EXPECT_FALSE(cache().load());

    const DesktopEntryCatalog again = start();
    // Not one file may be taken from a damaged cache, so this is the count of a first start.
    EXPECT_EQ(again.filesOpened(), 5);
    EXPECT_EQ(again.entries(), fullReading());
    // The start before has replaced the cache if it could, and then nothing is opened. Where it
    // could not, each start reads the five files again.
    EXPECT_EQ(start().filesOpened(), GetParam().rebuilt ? 0 : 5);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedCacheTest,
    ::testing::Values(
        Damage{"missing", [](const QString& file) { ASSERT_TRUE(QFile::remove(file)); }},
        Damage{"garbage", [](const QString& file) { replaceWith(file, QByteArray(4096, '\x7f')); }},
        Damage{"empty", [](const QString& file) { replaceWith(file, {}); }},
        Damage{"wrongVersion",
               [](const QString& file) {
                   QByteArray bytes = contentOf(file);
                   // Eight bytes of magic come first, so byte 8 is where the version begins. The
                   // rest stays valid, and the version alone must be enough to refuse it.
                   bytes[8] = static_cast<char>(DesktopEntryCatalogCache::kVersion + 1);
                   replaceWith(file, bytes);
               }},
        Damage{"truncated",
               [](const QString& file) {
                   const QByteArray bytes = contentOf(file);
                   // The beginning is whole and reads well; the lack shows only at the end, when
                   // some entries have already been decoded.
                   replaceWith(file, bytes.first(bytes.size() - 3));
               }},
        Damage{"hugeCount",
               [](const QString& file) {
                   // Magic, version, the locale "C": then the count of files.
                   QByteArray bytes = contentOf(file);
                   // 8 + 4 + 4 + 1 = 17 is where the count begins: magic, version, length of the
                   // locale's name and its one letter. Setting all 32 bits claims far more files
                   // than the data holds, and the reader must not reserve memory for them.
                   bytes.replace(8 + 4 + 4 + 1, 4, QByteArray(4, '\xff'));
                   replaceWith(file, bytes);
               }},
        Damage{"huge",
               [](const QString& file) {
                   // Grows the file with zeros to one byte over the limit, without using that much
                   // disk space.
                   ASSERT_EQ(::truncate(QFile::encodeName(file),
                                        DesktopEntryCatalogCache::kLargestFile + 1),
                             0);
               }},
        Damage{"symlink",
               [](const QString& file) {
                   const QString elsewhere = file + ".elsewhere";
                   // The link made next leads to the good cache, so being a link is all that is
                   // wrong with it.
                   ASSERT_TRUE(QFile::rename(file, elsewhere));
                   ASSERT_TRUE(QFile::link(elsewhere, file));
               }},
        Damage{"folder",
               [](const QString& file) {
                   ASSERT_TRUE(QFile::remove(file));
                   // A folder now has the cache's name, and saving does not clear it away. This
                   // case therefore sets `rebuilt` to false, and the start after the next also
                   // opens five files.
                   ASSERT_TRUE(QDir().mkdir(file));
               },
               false},
        Damage{"writableByOthers",
               [](const QString& file) { ASSERT_EQ(::chmod(QFile::encodeName(file), 0622), 0); }},
        Damage{"anotherUsers",
               [](const QString& file) {
                   // As root, the file is handed to nobody; as a user, one cannot.
                   if (::geteuid() != 0) {
                       GTEST_SKIP() << "needs root to give a file away";
                   }
                   ASSERT_EQ(::chown(QFile::encodeName(file), 65534, 65534), 0);
               }}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

} // namespace
