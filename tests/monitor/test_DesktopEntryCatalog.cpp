// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/workspace/catalog/DesktopEntryCatalog.h"
#include "monitor/workspace/catalog/LocalDesktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lullwick;

namespace {

// Exercises the desktop entry catalog against real files in a temporary tree. The fixture gives
// each test two folders, home before sys; a test writes entries there, builds a catalog over both
// and asks it by ID or by window class, or reads one file by its path. A catalog shows the files
// as they were when it read them, so files come first and a later change needs reload(). Further
// tests put pipes, devices and huge files behind entries, and run the reading in a child process
// with bounded memory and time. The default locale and the environment belong to the whole
// process, so tests that depend on them set them first.
QString entryText(const QString& name, const QString& extra = {}) {
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\n%2").arg(name, extra);
}

class DesktopEntryCatalogTest : public ::testing::Test {
protected:
    // The default locale decides which translated name is read, so each test starts from the C
    // locale whatever the machine uses. A failed assertion here keeps the test body from running
    // without a folder.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QLocale::setDefault(QLocale::c());
    }
    // A test that changed the process-wide locale must not pass it on to the next one.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // The data folder and its applications subfolder are two levels, so that dir_ plus the bare
    // name can also serve as an XDG data folder.
    QString folder(const QString& name) const { return dir_.filePath(name + "/applications"); }
    // Creates missing parent folders, so a relative path such as "kde/tools/konsole.desktop" works
    // at once. An existing file is emptied and written in place. The file is closed on return, so
    // a catalog built afterwards sees the whole text.
    QString write(const QString& folderName, const QString& relative, const QString& text) {
        const QString path = folder(folderName) + u'/' + relative;
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        return path;
    }
    // Reads the folders anew on each call. Their order is the precedence: an ID found in home is
    // decided there and sys is not asked.
    DesktopEntryCatalog catalog() const {
        return DesktopEntryCatalog({folder("home"), folder("sys")});
    }

    QTemporaryDir dir_;
};

TEST_F(DesktopEntryCatalogTest, ReadsNameIconWindowClassAndHowToStart) {
    const QString path = write("home", "org.example.Editor.desktop",
                               entryText("Editor", "Icon=accessories-text-editor\n"
                                                   "StartupWMClass=example-editor\n"
                                                   "Exec=\"/opt/my editor\" %U\n"
                                                   "DBusActivatable=true\n"
                                                   "TryExec=my\\seditor\n"
                                                   "Path=/srv/my\\sfiles\n"
                                                   "Terminal=true\n"));
    const auto entry = catalog().find("org.example.Editor");
    ASSERT_TRUE(entry);
    // Comparing the whole struct checks each field in one go. Exec stays as written, quotes and %U
    // included, while the \s in TryExec and Path becomes a space: "my\seditor" is read as "my
    // editor". Without a Categories key the last list is empty.
    EXPECT_EQ(*entry, (DesktopEntry{"org.example.Editor",
                                    path,
                                    "Editor",
                                    "accessories-text-editor",
                                    "example-editor",
                                    "\"/opt/my editor\" %U",
                                    true,
                                    "my editor",
                                    "/srv/my files",
                                    true,
                                    {}}));
}

TEST_F(DesktopEntryCatalogTest, ReadsTheCategoriesInOrderWithoutEmptyOnes) {
    // Splitting at the semicolons gives "System", "", "TerminalEmulator " and "". The empty parts
    // are dropped and the space is trimmed, which leaves two categories in file order.
    write("home", "a.desktop", entryText("A", "Categories=System;;TerminalEmulator ;\n"));
    // An empty value and, in the next file, no key at all must both end as an empty list.
    write("home", "b.desktop", entryText("B", "Categories=\n"));
    write("home", "c.desktop", entryText("C"));
    const auto c = catalog();
    EXPECT_EQ(c.find("a")->categories, (QStringList{"System", "TerminalEmulator"}));
    EXPECT_TRUE(c.find("b")->categories.isEmpty());
    EXPECT_TRUE(c.find("c")->categories.isEmpty());
}

// Kept, since its windows are apps all the same; marked, so that no list of apps offers it.
TEST_F(DesktopEntryCatalogTest, AnEntryNotToBeShownIsKeptAndMarked) {
    write("home", "helper.desktop", entryText("Helper", "NoDisplay=true\n"));
    write("home", "shown.desktop", entryText("Shown", "NoDisplay=false\n"));
    const auto c = catalog();
    ASSERT_TRUE(c.find("helper"));
    EXPECT_TRUE(c.find("helper")->noDisplay);
    EXPECT_FALSE(c.find("shown")->noDisplay);
}

TEST_F(DesktopEntryCatalogTest, SubfoldersAreJoinedWithDashes) {
    // The ID is the path below the applications folder with its slashes turned into dashes and the
    // suffix removed, so the bare file name finds nothing.
    write("sys", "kde/tools/konsole.desktop", entryText("Konsole"));
    const auto c = catalog();
    EXPECT_TRUE(c.find("kde-tools-konsole"));
    EXPECT_FALSE(c.find("konsole"));
}

TEST_F(DesktopEntryCatalogTest, FirstFolderWinsAndItsHiddenCopyMasksTheOther) {
    write("home", "shown.desktop", entryText("Mine"));
    write("sys", "shown.desktop", entryText("System"));
    // A hidden entry still decides its ID. If it were merely skipped, the visible system copy
    // written next would appear and a user could not remove an app from the lists.
    write("home", "masked.desktop", entryText("Masked", "Hidden=true\n"));
    write("sys", "masked.desktop", entryText("System"));
    write("sys", "only-system.desktop", entryText("System only"));
    const auto c = catalog();
    ASSERT_TRUE(c.find("shown"));
    EXPECT_EQ(c.find("shown")->name, "Mine");
    EXPECT_FALSE(c.find("masked"));
    EXPECT_TRUE(c.find("only-system"));
    // Five files leave two entries: "shown" from home and "only-system" from sys. Entries of the
    // first folder come before those of the second.
    ASSERT_EQ(c.entries().size(), 2);
    EXPECT_EQ(c.entries()[0].id, "shown");
    EXPECT_EQ(c.entries()[1].id, "only-system");
}

TEST_F(DesktopEntryCatalogTest, SkipsEntriesThatAreNotShownApplications) {
    // Each text lacks one thing an entry needs, or has it in the wrong place. The noise literal is
    // split after \x7f because the E that follows would otherwise be taken as another hexadecimal
    // digit.
    const struct {
        const char* what;
        QString text;
    } cases[] = {
        {"hidden", entryText("A", "Hidden=true\n")},
        {"a link", "[Desktop Entry]\nType=Link\nName=A\nURL=https://example.org\n"},
        {"no type", "[Desktop Entry]\nName=A\n"},
        {"no group", "Type=Application\nName=A\n"},
        {"another group only", "[Desktop Action new]\nType=Application\nName=A\n"},
        {"no name", "[Desktop Entry]\nType=Application\nExec=a\n"},
        {"an empty name", "[Desktop Entry]\nType=Application\nName=  \n"},
        {"the name in an action group", "[Desktop Entry]\nType=Application\n"
                                        "[Desktop Action new]\nName=A\n"},
        {"binary noise", QString::fromLatin1("\x7f"
                                             "ELF\x01\x02[Desktop")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same file, so a new catalog has to be built for every one.
        const QString path = write("home", "bad.desktop", c.text);
        EXPECT_FALSE(catalog().find("bad"));
        // Reading a single file by its path must refuse the same texts as the catalog does.
        EXPECT_FALSE(DesktopEntryCatalog::read(path));
    }
}

TEST_F(DesktopEntryCatalogTest, FollowsTheFormatNotIniFiles) {
    write("home", "fmt.desktop",
          "# a comment; with = signs\n"
          "[Desktop Entry]\n"
          "Type = Application\n"
          "Name=Tab\\tand\\sspace, semi;colon \\\\ \\n end\n"
          "Name=Second duplicate\n"
          "  # indented comment\n"
          "Icon=/opt/My App/icon.png\n"
          "NoDisplay=true\n"
          "[Desktop Action new]\n"
          "Icon=wrong\n"
          "StartupWMClass=wrong\n");
    const auto entry = catalog().find("fmt");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, "Tab\tand space, semi;colon \\ \n end");
    // The Icon line in the action group comes later and must not replace this one.
    EXPECT_EQ(entry->icon, "/opt/My App/icon.png");
    // The key is present only in the action group, so the entry itself has none.
    EXPECT_EQ(entry->startupWMClass, "");
}

// The file is read as UTF-8 text: white space of any kind around a line, its key or its value
// is no part of them, a byte-order mark counts only at the file's start, and bytes that are no
// UTF-8 stand for themselves as the replacement character.
TEST_F(DesktopEntryCatalogTest, ReadsTheFileAsTextBeyondAscii) {
    // The texts are bytes and not QString, since some hold sequences that are no valid UTF-8. An
    // absent name means that the file must give no entry. The cut sequence \xE2\x82 yields one
    // replacement character per byte, so "A" is followed by two of them, and the line break after
    // it still ends the line.
    const struct {
        const char* what;
        QByteArray text;
        std::optional<QString> name;
    } cases[] = {
        {"a byte-order mark at the start",
         "\xEF\xBB\xBF[Desktop Entry]\nType=Application\nName=A\n", "A"},
        {"a byte-order mark in a value",
         "[Desktop Entry]\nType=Application\nName=\xEF\xBB\xBF"
         "A\n",
         QString(QChar(0xFEFF)) + "A"},
        {"a byte-order mark before a key",
         "[Desktop Entry]\nType=Application\n\xEF\xBB\xBFName=A\n", std::nullopt},
        {"no-break spaces around a line",
         "\xC2\xA0[Desktop Entry]\xC2\xA0\n\xC2\xA0Type=Application\xC2\xA0\nName=A\n", "A"},
        {"wide spaces around a key and a value",
         "[Desktop Entry]\nType=Application\nName\xE3\x80\x80=\xE2\x80\x83"
         "A B\xC2\xA0\n",
         "A B"},
        {"a no-break space before a flag",
         "[Desktop Entry]\nType=Application\nName=A\nHidden=\xC2\xA0true\n", std::nullopt},
        {"a byte that is no UTF-8", "[Desktop Entry]\nType=Application\nName=A\xFF\n",
         "A" + QString(QChar(0xFFFD))},
        {"a sequence cut short by the line's end",
         "[Desktop Entry]\nType=Application\nName=A\xE2\x82\nIcon=i\n",
         "A" + QString(QChar(0xFFFD)) + QChar(0xFFFD)},
        {"a name in other letters",
         "[Desktop Entry]\nType=Application\nName=\xC3\x84rger \\s\xE2\x82\xAC\n",
         QString::fromUtf8("\xC3\x84rger  \xE2\x82\xAC")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Makes the folder and an empty file; the raw bytes are then written separately, because
        // write() encodes its text as UTF-8 and could not produce the broken cases.
        const QString path = write("home", "text.desktop", {});
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text);
        // QFile buffers its writes, so the file has to be closed before the catalog reads it.
        file.close();
        const auto entry = catalog().find("text");
        // A missing entry is turned into an empty optional, so one comparison covers both a
        // refused file and a wrong name.
        EXPECT_EQ(entry ? std::optional(entry->name) : std::nullopt, c.name);
        // Both ways of reading must agree on the entire entry, or both on there being none.
        EXPECT_EQ(DesktopEntryCatalog::read(path), entry);
    }
}

TEST_F(DesktopEntryCatalogTest, NameFollowsTheUserLocale) {
    const QString all = entryText("Files", "Name[de_DE]=Dateien (DE)\nName[de]=Dateien\n"
                                           "Name[fr]=Fichiers\nName[pt_BR]=Arquivos\n");
    // The name for language and country is tried first, then the one for the language, then the
    // plain one. So de_AT takes Name[de], while pt_PT does not borrow Name[pt_BR] and ends at
    // "Files". In the last case the empty Name[de_DE] is passed over for Name[de].
    const struct {
        const char* locale;
        QString text;
        QString expected;
    } cases[] = {
        {"de_DE", all, "Dateien (DE)"},
        {"de_AT", all, "Dateien"},
        {"fr_CA", all, "Fichiers"},
        {"pt_PT", all, "Files"},
        {"pt_BR", all, "Arquivos"},
        {"ja_JP", all, "Files"},
        {"de_DE", entryText("Files", "Name[de_DE]=\nName[de]=Dateien\n"), "Dateien"},
    };
    write("home", "other.desktop", entryText("Other"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // The locale must be set before the catalog is built: an entry holds a single name, chosen
        // while its file is read.
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        write("home", "files.desktop", c.text);
        const auto entry = catalog().find("files");
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->name, c.expected);
    }
}

TEST_F(DesktopEntryCatalogTest, FindsByWindowClassWithoutRegardToCase) {
    // This entry can be found by a class that differs from its ID; the next two have no
    // StartupWMClass and are found by their IDs alone.
    write("home", "a.desktop", entryText("A", "StartupWMClass=Navigator\n"));
    write("home", "xterm.desktop", entryText("XTerm"));
    write("home", "firefox.desktop", entryText("Firefox"));
    // The literals are split after \x89 because the "d" that follows is a hexadecimal digit and
    // would be drawn into the escape.
    write("home",
          "org.example.\xc3\x89"
          "diteur.desktop",
          entryText("\xc3\x89"
                    "diteur",
                    QString::fromUtf8("StartupWMClass=\xc3\x84rger\n")));
    // The Kelvin sign folds into an ASCII "k".
    write("home", "kelvin.desktop", entryText("Kelvin", "StartupWMClass=Kelvin\n"));
    // Here the sign is in the file and is looked up as plain "KILN"; for the entry above it is the
    // other way round. Both sides of the comparison therefore need the same folding.
    write("home", "kiln.desktop",
          entryText("Kiln", QString::fromUtf8("StartupWMClass=\xe2\x84\xaailn\n")));
    const auto c = catalog();
    // An absent ID means that no entry may be found. StartupWMClass is compared with the class and
    // with the instance, but an ID with the class alone: "unknown" with instance "xterm" finds
    // nothing, although an xterm entry exists. An empty class and instance must not match the
    // entries that name no window class.
    const struct {
        QString wmClass, wmInstance;
        std::optional<QString> id;
    } cases[] = {
        {QString::fromUtf8("\xc3\xa4RGER"), "",
         QString::fromUtf8("org.example.\xc3\x89"
                           "diteur")},
        {QString::fromUtf8("ORG.EXAMPLE.\xc3\xa9"
                           "DITEUR"),
         "",
         QString::fromUtf8("org.example.\xc3\x89"
                           "diteur")},
        {"navigator", "other", "a"},
        {"Other", "NAVIGATOR", "a"},
        {"XTERM", "xterm", "xterm"},
        // StartupWMClass decides before an ID that equals the class.
        {"Firefox", "Navigator", "a"},
        {"Firefox", "firefox", "firefox"},
        {QString::fromUtf8("\xe2\x84\xaa"
                           "ELVIN"),
         "", "kelvin"},
        {"KILN", "", "kiln"},
        {"unknown", "xterm", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE((k.wmClass + "/" + k.wmInstance).toStdString());
        const auto found = c.findByWindowClass(k.wmClass, k.wmInstance);
        EXPECT_EQ(found ? std::optional<QString>(found->id) : std::nullopt, k.id);
    }
}

TEST_F(DesktopEntryCatalogTest, WindowClassFindsTheFirstEntryAndFollowsAReload) {
    // The ID differs from the class and from the instance asked for below, as it does in the next
    // two files, so a match can come only from StartupWMClass.
    write("home", "b.desktop", entryText("B", "StartupWMClass=Inst\n"));
    write("home", "c.desktop", entryText("C", "StartupWMClass=Klass\n"));
    write("sys", "d.desktop", entryText("D", "StartupWMClass=klass\n"));
    auto c = catalog();
    // Of two entries, each naming one of the two, the one the catalog lists first.
    EXPECT_EQ(c.findByWindowClass("Klass", "inst")->id, "b");
    // Both c and d name this class once case is ignored; c lies in the first folder and wins.
    EXPECT_EQ(c.findByWindowClass("KLASS", "none")->id, "c");
    EXPECT_FALSE(c.findByWindowClass("Late", "late"));
    write("home", "late-app.desktop", entryText("Late", "StartupWMClass=Late\n"));
    // The lookup by window class has to be rebuilt together with the entries, or the new class
    // would stay unknown.
    c.reload();
    const auto late = c.findByWindowClass("late", "");
    ASSERT_TRUE(late);
    EXPECT_EQ(late->id, "late-app");
}

TEST_F(DesktopEntryCatalogTest, ReloadSeesNewFiles) {
    // Neither folder exists yet. The catalog must take that as empty folders, and still find those
    // that appear before a later reload.
    auto c = catalog();
    EXPECT_FALSE(c.find("late"));
    write("sys", "late.desktop", entryText("Late"));
    c.reload();
    EXPECT_TRUE(c.find("late"));
}

TEST_F(DesktopEntryCatalogTest, FoldersComeFromTheXdgVariables) {
    // Expected is the user's folder first, then the system's in the order given. A trailing slash
    // is dropped, and variables set to nothing give the same defaults as unset ones. In the last
    // case "relative:/a::" leaves just /a, since relative and empty parts do not count.
    const struct {
        const char* dataHome;
        const char* dataDirs;
        QStringList expected;
    } cases[] = {
        {"/h", "/a:/b/", {"/h/applications", "/a/applications", "/b/applications"}},
        {"",
         "",
         {QDir::homePath() + "/.local/share/applications", "/usr/local/share/applications",
          "/usr/share/applications"}},
        {nullptr,
         nullptr,
         {QDir::homePath() + "/.local/share/applications", "/usr/local/share/applications",
          "/usr/share/applications"}},
        {"/h", "relative:/a::", {"/h/applications", "/a/applications"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataDirs ? c.dataDirs : "unset");
        // A null pointer stands for an unset variable, which the environment tells apart from one
        // set to an empty string. Both variables are set or cleared in each case, so nothing
        // carries over from the case before.
        if (c.dataHome) {
            qputenv("XDG_DATA_HOME", c.dataHome);
            qputenv("XDG_DATA_DIRS", c.dataDirs);
        } else {
            qunsetenv("XDG_DATA_HOME");
            qunsetenv("XDG_DATA_DIRS");
        }
        EXPECT_EQ(DesktopEntryCatalog::applicationDirectories(), c.expected);
    }
}

TEST_F(DesktopEntryCatalogTest, ReadOneFileNamesItByItsApplicationsFolder) {
    // The variables name the folders above "applications", which the catalog appends itself. The
    // two application folders thus become those that folder() returns.
    qputenv("XDG_DATA_HOME", dir_.filePath("home").toUtf8());
    qputenv("XDG_DATA_DIRS", dir_.filePath("sys").toUtf8());
    const QString inside = write("sys", "vendor/tool.desktop", entryText("Tool"));
    const QString outside = dir_.filePath("Downloads/picked.desktop");
    // QFile::copy does not create the folder it copies into.
    QDir().mkpath(QFileInfo(outside).path());
    QFile::copy(inside, outside);

    const auto a = DesktopEntryCatalog::read(inside);
    ASSERT_TRUE(a);
    // The file lies below a known applications folder, so its subfolder is part of the ID, just as
    // in a catalog.
    EXPECT_EQ(a->id, "vendor-tool");
    const auto b = DesktopEntryCatalog::read(outside);
    ASSERT_TRUE(b);
    // Outside those folders there is no path to build on, so the bare file name becomes the ID,
    // even though the content is the same.
    EXPECT_EQ(b->id, "picked");
    EXPECT_EQ(b->name, "Tool");
    EXPECT_FALSE(DesktopEntryCatalog::read(dir_.filePath("missing.desktop")));
    // A catalog built without arguments reads the folders named by the XDG variables, and reads
    // them at once.
    EXPECT_TRUE(DesktopEntryCatalog().find("vendor-tool"));
}

} // namespace

// A question about a few apps opens only their files, and still gets the file a full reading
// would take: the user's copy of an ID over the system's, a hidden copy masking the other.
TEST_F(DesktopEntryCatalogTest, AFilteredReadingDecidesEachIdAsAFullOne) {
    write("home", "org.x.Mine.desktop", entryText("Mine (user)"));
    write("sys", "org.x.Mine.desktop", entryText("Mine (system)"));
    write("home", "org.x.Masked.desktop", entryText("Masked", "Hidden=true\n"));
    write("sys", "org.x.Masked.desktop", entryText("Masked (system)"));
    write("sys", "suite/org.x.Tool.desktop", entryText("Tool"));
    write("sys", "org.x.Other.desktop", entryText("Other"));

    const DesktopEntryCatalog full = catalog();
    // The filter is asked with the finished ID, subfolder included, and refuses one of the four.
    const DesktopEntryCatalog filtered({folder("home"), folder("sys")}, [](const QString& id) {
        return id != QStringLiteral("org.x.Other");
    });
    for (const char* id : {"org.x.Mine", "org.x.Masked", "suite-org.x.Tool"}) {
        // Whole results are compared, so for the masked ID both must be empty.
        EXPECT_EQ(filtered.find(id), full.find(id)) << id;
    }
    EXPECT_EQ(filtered.find("org.x.Mine")->name, QStringLiteral("Mine (user)"));
    EXPECT_FALSE(filtered.find("org.x.Masked"));
    EXPECT_FALSE(filtered.find("org.x.Other"));
    EXPECT_TRUE(full.find("org.x.Other"));
    // Mine and Tool. The masked ID passes the filter but has no entry to list.
    EXPECT_EQ(filtered.entries().size(), 2);
}

TEST_F(DesktopEntryCatalogTest, AReadingLeftForLaterIsEmptyUntilTheFirstReload) {
    write("sys", "org.x.Editor.desktop", entryText("Editor"));
    // No folder is read here, so an empty list does not yet mean that there are no apps; isRead()
    // tells the two apart.
    DesktopEntryCatalog later({folder("home"), folder("sys")}, DesktopEntryCatalog::Reading::later);
    EXPECT_FALSE(later.isRead());
    EXPECT_TRUE(later.entries().isEmpty());
    later.reload();
    EXPECT_TRUE(later.isRead());
    EXPECT_TRUE(later.find("org.x.Editor"));
}

// Hidden files and folders are not apps, and a link to a folder is not followed.
TEST_F(DesktopEntryCatalogTest, HiddenFilesHiddenFoldersAndFolderLinksAreLeftOut) {
    write("sys", ".org.x.Hidden.desktop", entryText("Hidden"));
    write("sys", ".cache/org.x.Cached.desktop", entryText("Cached"));
    write("sys", "real/org.x.Linked.desktop", entryText("Linked"));
    // A followed folder link would list the same file under a second ID, and a link back to a
    // parent would never come to an end.
    ASSERT_TRUE(QFile::link(folder("sys") + "/real", folder("sys") + "/link"));
    ASSERT_TRUE(QFile::link(folder("sys") + "/real/org.x.Linked.desktop",
                            folder("sys") + "/org.x.FileLink.desktop"));
    const auto c = catalog();
    EXPECT_FALSE(c.find(".org.x.Hidden"));
    // Neither the name with its dot nor the name without it may have become an ID.
    EXPECT_FALSE(c.find("org.x.Hidden"));
    EXPECT_FALSE(c.find(".cache-org.x.Cached"));
    EXPECT_TRUE(c.find("real-org.x.Linked"));
    EXPECT_FALSE(c.find("link-org.x.Linked"));
    // Links to files are followed, unlike links to folders, and the ID comes from the link's own
    // name.
    EXPECT_TRUE(c.find("org.x.FileLink"));
}

namespace {

/// Runs `check` in a child with little memory and a deadline, so that a read that would hang or
/// take all memory fails the test instead of the machine. True when the child returned true.
bool holdsInBoundedChild(const std::function<bool()>& check) {
    // The child works on a copy of the process, so it sees what `check` captured, but whatever it
    // changes there is lost to the parent. It leaves through _exit, which runs no exit handlers
    // and does not flush buffers inherited from the parent a second time.
    const pid_t child = ::fork();
    if (child == 0) {
        // One GiB as both the soft and the hard limit. The 3 GB files of the tests cannot be
        // loaded within it.
        const rlimit memory{1024UL * 1024 * 1024, 1024UL * 1024 * 1024};
        ::setrlimit(RLIMIT_AS, &memory);
        ::alarm(60);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    // A signal may interrupt the wait before the child has ended; only then is it tried again.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by the alarm or by a crash has not exited normally and counts as false, like
    // one whose check returned false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Opening a pipe to read normally waits for a writer, a device such as /dev/zero never reaches an
// end, and a sparse file claims a great size while taking hardly any disk space.
enum class Swap { fifo, deviceZero, sparseHuge };

/// What an entry's target is replaced with after the catalog was read.
struct HostileCase {
    const char* what;
    Swap swap;

    // GoogleTest finds this by the argument's type and prints the description instead of the bytes
    // of the struct.
    friend void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.what; }
};

class HostileEntryTest : public DesktopEntryCatalogTest,
                         public ::testing::WithParamInterface<HostileCase> {};

// The folder does not change when a linked entry's target does, so nothing reads the catalog
// again: what asks about the entry later must neither wait for a writer nor read a device.
TEST_P(HostileEntryTest, ALinkedEntryWhoseTargetChangesIsRefusedOnDemand) {
    // The target lies outside both application folders, so the link is the one way to it and
    // replacing it leaves their stamps alone.
    const QString target = dir_.filePath("elsewhere/editor.desktop");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()));
    {
        // The inner scope closes the file, which puts its text on disk before the catalog reads
        // it.
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(entryText("Editor", "Icon=editor-icon\n").toUtf8());
    }
    ASSERT_TRUE(QDir().mkpath(folder("home")));
    const QString entry = folder("home") + "/org.x.Editor.desktop";
    const QByteArray targetName = QFile::encodeName(target);
    ASSERT_EQ(::symlink(targetName.constData(), QFile::encodeName(entry).constData()), 0);
    DesktopEntryCatalog c = catalog();
    // Shows that the link was followed and the entry accepted, so that a later refusal comes from
    // the swap.
    ASSERT_TRUE(c.find("org.x.Editor"));

    // The name must be free before something else can be made in its place; the link in the
    // applications folder stays as it is.
    ASSERT_EQ(::unlink(targetName.constData()), 0);
    switch (GetParam().swap) {
    case Swap::fifo:
        ASSERT_EQ(::mkfifo(targetName.constData(), 0600), 0);
        break;
    case Swap::deviceZero:
        // The entry now leads through two links to the device, so looking at the first target
        // alone does not show what would be read.
        ASSERT_EQ(::symlink("/dev/zero", targetName.constData()), 0);
        break;
    case Swap::sparseHuge: {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(entryText("Editor").toUtf8());
        // 3 x 1024 x 1024 x 1024 is 3221225472, too large for an int, hence the LL. The file still
        // begins with a valid entry, so its size is the reason to refuse it.
        ASSERT_TRUE(file.resize(3LL * 1024 * 1024 * 1024));
        break;
    }
    }

    EXPECT_TRUE(holdsInBoundedChild([&] {
        // The icon was read with the catalog and is not read again.
        const bool icon = LocalDesktop::iconForFile(c, entry) == QStringLiteral("editor-icon");
        // This comes after the icon and before the reload: the icon needs the entry that the
        // reload is going to drop.
        const bool refused = !DesktopEntryCatalog::read(entry);
        c.reload();
        return icon && refused && !c.find("org.x.Editor");
    }));
}

INSTANTIATE_TEST_SUITE_P(Targets, HostileEntryTest,
                         ::testing::Values(HostileCase{"a named pipe", Swap::fifo},
                                           HostileCase{"/dev/zero", Swap::deviceZero},
                                           HostileCase{"a sparse 3 GB file", Swap::sparseHuge}));

} // namespace

// A huge file among the entries is skipped at the start rather than ending it; up to the limit
// an entry is read, padding and all.
TEST_F(DesktopEntryCatalogTest, AnEntryLargerThanTheLimitIsSkippedAtTheStart) {
    const QString head = entryText("Padded");
    // Fills the text up to exactly `size` with a comment line; the 2 stands for "#" and the line
    // break. The head has 45 characters, so a size of 100 gives 45 + 1 + 53 + 1. All of them are
    // ASCII, so characters and bytes in the file are the same number.
    const auto padded = [&](qsizetype size) {
        return head + u'#' + QString(size - head.size() - 2, u'x') + u'\n';
    };
    // The limit itself is still allowed; one byte more, in the next file, is not.
    write("home", "org.x.AtLimit.desktop", padded(DesktopEntryCatalog::kLargestEntry));
    write("home", "org.x.OverLimit.desktop", padded(DesktopEntryCatalog::kLargestEntry + 1));
    write("home", "org.x.Small.desktop", entryText("Small"));
    // The system's copy of an ID whose user copy is skipped counts, as for an unreadable one.
    write("sys", "org.x.OverLimit.desktop", entryText("System copy"));
    const QString huge = write("home", "org.x.Huge.desktop", entryText("Huge"));
    // Extends the valid entry with a hole. A reader that took in the whole file would run into the
    // child's memory limit.
    ASSERT_TRUE(QFile::resize(huge, 3LL * 1024 * 1024 * 1024));

    EXPECT_TRUE(holdsInBoundedChild([&] {
        // The catalog is built inside the child, because its first reading is what might use up
        // the memory.
        const DesktopEntryCatalog c = catalog();
        // A file that is too large does not mask the other copy the way a hidden one does, so the
        // ID passes on to the system's file.
        const auto overLimit = c.find("org.x.OverLimit");
        return c.find("org.x.AtLimit") && c.find("org.x.Small") && !c.find("org.x.Huge") &&
               overLimit && overLimit->name == QStringLiteral("System copy") &&
               !DesktopEntryCatalog::read(huge);
    }));
}

// Paths that are no entry of the catalog, or another file than the one that gives an ID its
// entry, have no icon, and nothing is opened to find one.
TEST_F(DesktopEntryCatalogTest, AnIconIsTheCatalogEntrysOfThatVeryFile) {
    const QString mine = write("home", "org.x.Tool.desktop", entryText("Tool", "Icon=mine\n"));
    // The same ID as the file before, which is in the first folder and therefore decides it. This
    // path is no entry's path, and so it gets no icon.
    const QString system = write("sys", "org.x.Tool.desktop", entryText("Tool", "Icon=system\n"));
    const QString nested = write("sys", "vendor/app.desktop", entryText("App", "Icon=nested\n"));
    const QString outside = dir_.filePath("Downloads/org.x.Tool.desktop");
    QDir().mkpath(QFileInfo(outside).path());
    // The copy has the same name and the same Icon line as the user's file; its place alone makes
    // the difference.
    QFile::copy(mine, outside);
    const DesktopEntryCatalog c = catalog();
    EXPECT_EQ(LocalDesktop::iconForFile(c, mine), "mine");
    // A file in a subfolder is found by its path, though its ID is "vendor-app".
    EXPECT_EQ(LocalDesktop::iconForFile(c, nested), "nested");
    EXPECT_EQ(LocalDesktop::iconForFile(c, system), "");
    EXPECT_EQ(LocalDesktop::iconForFile(c, outside), "");
}
