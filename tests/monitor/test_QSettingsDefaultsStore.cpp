// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/defaults/QSettingsDefaultsStore.h"
#include "monitor/defaults/SettingsFile.h"
#include "monitor/engine/Preferences.h"
#include "monitor/engine/RizuLogStore.h"
#include "monitor/testing/VirtualClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <algorithm>
#include <core/RizuLogStoredForm.h>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lullwick;

namespace {

// Checks how QSettingsDefaultsStore keeps settings in one file: types that survive rereading,
// owner-only permissions, files that must be left alone, failed writes, and edits made by others
// while it is open. Many tests write through one store and open a second on the same path, so that
// the answer comes from the file and not from memory. The larger ones use runWritingOtherKeys,
// which puts Preferences and RizuLogStore on top of one store, and compare the file before and
// after. Child processes play the runs that are killed or meet a full disk.
mode_t permissions(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return 0;
    }
    // Drops the file type and keeps the permission bits with setuid, setgid and sticky: a regular
    // file's 0100600 becomes 0600. The 0 returned above for a missing file matches none of the
    // modes the tests expect.
    return info.st_mode & 07777;
}

class QSettingsDefaultsStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    // Neither folder exists at first, so a test that writes without preparing them also covers
    // their creation.
    QString path() const { return dir_.filePath("config/Lullwick/Lullwick.conf"); }
    QString fileText() const {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir dir_;
};

TEST_F(QSettingsDefaultsStoreTest, EachTypeComesBackFromTheFileAsWritten) {
    // Bytes that a text-based format could damage: UTF-8, a NUL, an invalid byte, a line end and
    // something like a section header. The length is passed because construction from a plain C
    // string would stop at the NUL.
    const QByteArray data("{\"a\":\"\xc3\xa9\"}\0\xff\n[x]=y", 17);
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, QTimeZone::utc());
    {
        // This store is gone before the next one opens the path, so the values below come from the
        // file.
        QSettingsDefaultsStore store(path());
        store.setObject("rules", data);
        store.setObject("otherApps", QByteArray());
        store.setObject("pausedUntil", date);
        store.setBool("enabled", false);
        store.setBool("defaultRulesAdded", true);
        store.setObject("settingsTab", QStringLiteral("log"));
        store.setObject("rizuLog", QStringLiteral("not data, but text = [ok]"));
        EXPECT_EQ(store.status(), QSettings::NoError);
    }
    const QSettingsDefaultsStore store(path());
    const struct {
        const char* key;
        QVariant expected;
    } cases[] = {
        {"rules", data},
        {"otherApps", QByteArray()},
        {"pausedUntil", date},
        {"enabled", false},
        {"defaultRulesAdded", true},
        {"settingsTab", QStringLiteral("log")},
        // Left as the text it is, so that the log store can tell it is not data.
        {"rizuLog", QStringLiteral("not data, but text = [ok]")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const QVariant value = store.object(c.key);
        // The type is checked on its own because QVariant may call values of different numeric
        // types equal.
        EXPECT_EQ(value.metaType(), c.expected.metaType());
        EXPECT_EQ(value, c.expected);
    }
    EXPECT_EQ(store.object("pausedUntil").toDateTime().toMSecsSinceEpoch(), 1'700'000'000'123);
    EXPECT_TRUE(store.boolValue("defaultRulesAdded"));
    EXPECT_FALSE(store.boolValue("enabled"));
    // Text that is no truth value reads as false instead of counting as true for not being empty.
    EXPECT_FALSE(store.boolValue("settingsTab"));
}

TEST_F(QSettingsDefaultsStoreTest, TheWritingStoreAnswersWithTheSameTypes) {
    QSettingsDefaultsStore store(path());
    store.setBool("enabled", true);
    EXPECT_EQ(store.object("enabled"), QVariant(true));
    EXPECT_TRUE(store.boolValue("enabled"));
    // The key changes from a bool to a text, and the same store must forget the earlier true:
    // "yes" does not count as true.
    store.setObject("enabled", QStringLiteral("yes"));
    EXPECT_FALSE(store.boolValue("enabled"));
}

TEST_F(QSettingsDefaultsStoreTest, RegisteredDefaultsAnswerAbsentKeysAndAreNeverWritten) {
    QSettingsDefaultsStore store(path());
    // Defaults are a layer beneath the file: a key is looked up among the stored values first,
    // then here. A key found in neither gives an invalid QVariant, or false when asked for as a
    // bool.
    store.registerDefaults({{"enabled", true}, {"settingsTab", QStringLiteral("apps")}});
    EXPECT_TRUE(store.boolValue("enabled"));
    EXPECT_EQ(store.object("settingsTab"), QVariant(QStringLiteral("apps")));
    EXPECT_FALSE(store.object("rules").isValid());
    EXPECT_FALSE(store.boolValue("receiveBetaUpdates"));
    EXPECT_FALSE(QFile::exists(path()));

    store.setBool("enabled", false);
    store.setObject("pausedUntil", QDateTime::currentDateTimeUtc());
    EXPECT_FALSE(store.boolValue("enabled"));
    EXPECT_FALSE(fileText().contains("settingsTab"));

    // An invalid QVariant removes the key. The registered true then shows through again for
    // "enabled", while "pausedUntil", which has no default, becomes invalid.
    store.setObject("enabled", QVariant());
    store.setObject("pausedUntil", QVariant());
    EXPECT_TRUE(store.boolValue("enabled"));
    EXPECT_FALSE(store.object("pausedUntil").isValid());
    // This second store has no defaults registered, so an invalid answer shows that the key has
    // left the file.
    EXPECT_FALSE(QSettingsDefaultsStore(path()).object("enabled").isValid());
}

TEST_F(QSettingsDefaultsStoreTest, ReportsWritesThatChangeAKey) {
    QSettingsDefaultsStore store(path());
    // Of the seven writes below four are reported. Repeating a value is silent, and so is removing
    // the absent "pausedUntil"; the text "[]" after the bytes "[]" is a change, because the type
    // differs.
    QSignalSpy changed(&store, &DefaultsStore::valueChanged);
    store.setBool("enabled", true);
    store.setBool("enabled", true);
    store.setObject("rules", QByteArray("[]"));
    store.setObject("rules", QByteArray("[]"));
    store.setObject("rules", QStringLiteral("[]"));
    store.setObject("pausedUntil", QVariant());
    store.setBool("enabled", false);
    QStringList keys;
    for (const auto& args : changed) {
        keys << args.at(0).toString();
    }
    EXPECT_EQ(keys, (QStringList{"enabled", "rules", "rules", "enabled"}));
}

TEST_F(QSettingsDefaultsStoreTest, FileAndNewFoldersAreForTheOwnerOnly) {
    ASSERT_TRUE(QDir().mkpath(dir_.filePath("config")));
    ::chmod(QFile::encodeName(dir_.filePath("config")).constData(), 0755);
    // With an empty umask nothing is masked out for the store, so the modes checked below must
    // come from the store itself. The umask belongs to the whole process and is put back before
    // the last checks.
    const mode_t previous = ::umask(0);
    QSettingsDefaultsStore store(path());
    // The first round creates the file and the later ones write over it; both ways must end in
    // 0600.
    for (int i = 0; i < 3; ++i) {
        store.setObject("rizuLog", QByteArray::number(i));
        EXPECT_EQ(permissions(path()), 0600U);
    }
    ::umask(previous);
    EXPECT_EQ(permissions(dir_.filePath("config/Lullwick")), 0700U);
    // A folder that was already there keeps its mode; the store restricts just the one it created.
    EXPECT_EQ(permissions(dir_.filePath("config")), 0755U);
}

TEST_F(QSettingsDefaultsStoreTest, AnExistingFileOpenToOthersIsClosedToThem) {
    QDir().mkpath(dir_.filePath("config/Lullwick"));
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[General]\nsettingsTab=about\n");
    }
    ::chmod(QFile::encodeName(path()).constData(), 0644);
    // Reading must work on the 0644 file as it is. After a write it must be 0600, with the setting
    // that was there before still in it.
    QSettingsDefaultsStore store(path());
    EXPECT_EQ(store.object("settingsTab"), QVariant(QStringLiteral("about")));
    store.setBool("enabled", true);
    EXPECT_EQ(permissions(path()), 0600U);
    EXPECT_EQ(QSettingsDefaultsStore(path()).object("settingsTab"),
              QVariant(QStringLiteral("about")));
}

TEST_F(QSettingsDefaultsStoreTest, AWriteSurvivesTheProcessBeingKilledRightAfter) {
    const pid_t child = ::fork();
    if (child == 0) {
        QSettingsDefaultsStore store(path());
        // SIGKILL runs no destructors and flushes no buffers of the process, so both values must
        // have reached the file before these calls return.
        store.setObject("rizuLog", QByteArray("{\"entries\":[]}"));
        store.setBool("enabled", false);
        ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Confirms that the child died of the signal; an ordinary exit would mean that the kill was
    // not what the test measured.
    ASSERT_TRUE(WIFSIGNALED(status));
    const QSettingsDefaultsStore store(path());
    EXPECT_EQ(store.object("rizuLog"), QVariant(QByteArray("{\"entries\":[]}")));
    EXPECT_EQ(store.object("enabled"), QVariant(false));
}

TEST_F(QSettingsDefaultsStoreTest, AFileThatCannotBeWrittenKeepsTheValueInMemory) {
    QFile blocker(dir_.filePath("config"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    QSettingsDefaultsStore store(path());
    store.setObject("settingsTab", QStringLiteral("log"));
    // The folder cannot be created where a file has its name, so the write fails. The status
    // reports it, yet the value must still be answered for the rest of the run.
    EXPECT_NE(store.status(), QSettings::NoError);
    EXPECT_EQ(store.object("settingsTab"), QVariant(QStringLiteral("log")));
}

TEST_F(QSettingsDefaultsStoreTest, HandEditedValuesOfOtherKindsAreNotTakenForData) {
    QDir().mkpath(dir_.filePath("config/Lullwick"));
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[General]\nrules=a, b\notherApps=12\n"
                   "enabled=TRUE\n");
    }
    const QSettingsDefaultsStore store(path());
    // QSettings reads an unquoted comma as a list separator, so `a, b` arrives as a string list
    // and `12` as text. The store must hand them on with those types, so that callers can tell
    // them from data; `TRUE` in capitals does not count as true.
    EXPECT_EQ(store.object("rules").metaType().id(), QMetaType::QStringList);
    EXPECT_EQ(store.object("otherApps"), QVariant(QStringLiteral("12")));
    EXPECT_FALSE(store.boolValue("enabled"));
}

TEST_F(QSettingsDefaultsStoreTest, TheStandardFileIsInTheUserConfigFolder) {
    EXPECT_EQ(QSettingsDefaultsStore::standardFilePath(),
              QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                  "/Lullwick/Lullwick.conf");
}

/// What one start of Lullwick writes: the log saved at start, the switch, a pause, a tab.
/// Answers whether the rules and the log read.
struct RunResult {
    bool unreadableRules = false;
    bool unreadableLog = false;
    QString problem;
    QVariant tabInMemory;
};

// Both users of the store are built before the writes, so they have judged the file's rules and
// log as they were at the start. The tab is written last and directly, and the problem is read
// after it, so the result covers the whole run.
RunResult runWritingOtherKeys(const QString& path) {
    QSettingsDefaultsStore store(path);
    Preferences preferences(store, [] {
        return std::vector<AppRule>{
            AppRule("org.gnome.Nautilus", "Files", AppRule::Action::never, 5)};
    });
    const VirtualClock clock;
    RizuLogStore log(store, clock);
    preferences.setEnabled(false);
    preferences.setPausedUntil(Instant{800'000'000});
    store.setObject("settingsTab", QStringLiteral("log"));
    return {preferences.hasUnreadableRules(), log.hasUnreadableLog(), store.problem(),
            store.object("settingsTab")};
}

// An unreadable or missing file gives an empty array, which lets callers compare a target that
// does not exist before and after.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The mode is set after the write, so it is exact whatever the umask, and a read-only file can
// still be filled. Existing content is truncated; a failed open ends this helper alone, not the
// calling test.
void put(const QString& path, const QByteArray& bytes, mode_t mode = 0600) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    ::chmod(QFile::encodeName(path).constData(), mode);
}

/// The file without the lines of the given keys, ending in a line end.
QByteArray withoutKeys(const QByteArray& bytes, const QStringList& keys) {
    // In multiline mode `^` matches at each line start, so a key's line goes from any section, and
    // repeated lines go too. The value runs to the line end, a carriage return included; the last
    // line may lack its end.
    const QRegularExpression line(
        QStringLiteral("^[ \\t]*(%1)[ \\t]*=[^\\n]*(\\n|$)").arg(keys.join(u'|')),
        QRegularExpression::MultilineOption);
    // Latin-1 maps each byte to one character and back, so invalid UTF-8 passes through unchanged.
    // Decoding as UTF-8 would replace such bytes and hide a difference.
    QString text = QString::fromLatin1(bytes);
    text.remove(line);
    // Makes two texts equal that differ just in the final line end, as when a line is appended to
    // a file that lacked one.
    if (!text.endsWith(u'\n')) {
        text += u'\n';
    }
    return text.toLatin1();
}

// Each kind of value that cannot be read, and the text around values, keeps every byte while a
// run writes the other keys; QSettings still reads the file and what the run wrote.
TEST_F(QSettingsDefaultsStoreTest, ARunThatWritesOtherKeysLeavesEveryOtherByteAsItWas) {
    struct Case {
        const char* what;
        QByteArray before;
        // Also true when "otherApps" alone cannot be read, as in the case with text where data
        // belongs.
        bool unreadableRules;
        bool unreadableLog;
    };
    // Present in each case with unreadable rules. The cases with an unreadable log leave it out,
    // so there the run counts as a first one and adds its default rules.
    const QByteArray readable = "defaultRulesAdded=true\n";
    const Case cases[] = {
        {"unknown serialised type under rules",
         "[General]\n" + readable + "rules=@Variant(\\0\\0\\x4\\0\\0\\0\\0\\x5Oops!)\n", true,
         false},
        {"serialised list under the log",
         "[General]\nrizuLog=@Variant(\\0\\0\\0\\t\\0\\0\\0\\0\\0)\n", false, true},
        {"invalid UTF-8 in an unreadable value",
         "[General]\n" + readable + "rules=@ByteArray([\xff\xfe{\"x\"])\notherApps=\xc3(\n", true,
         false},
        {"a value cut off after a backslash", "[General]\nrizuLog=@ByteArray({\"entries\":[\\",
         false, true},
        {"text where data belongs", "[General]\n" + readable + "otherApps=\"[]\"\n", true, false},
        {"data that is not JSON", "[General]\nrizuLog=@ByteArray(not json)\n", false, true},
        {"comments of both kinds and blank lines",
         "; written by hand\n\n[General]\n# not a comment to QSettings\n" + readable +
             "rules=@ByteArray(])\n\n; the end\n",
         true, false},
        {"garbage around valid keys",
         "\x01\x02 junk\n[General]\n" + readable + "\xfe\xff=\x80\nrules=@ByteArray(x)\n}}{{\n",
         true, false},
        {"a repeated key whose last line is unreadable",
         "[General]\n" + readable + "rules=@ByteArray([])\nrules=@Variant(\\0\\0\\0\\x7f)\n", true,
         false},
        {"CRLF lines, a byte order mark, no final line end",
         "\xef\xbb\xbf[General]\r\n" + readable.chopped(1) + "\r\nrules=@ByteArray(\xe2\x82\xac)",
         true, false},
        {"other sections and values in them",
         "[Other]\nrules=@ByteArray([])\n[General]\n" + readable +
             "rules=@ByteArray({)\n[Tail]\nx=1\n",
         true, false},
    };
    QStringList writtenKeys = {"enabled", "pausedUntil", "settingsTab"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(path(), c.before);
        const RunResult run = runWritingOtherKeys(path());
        EXPECT_EQ(run.unreadableRules, c.unreadableRules);
        EXPECT_EQ(run.unreadableLog, c.unreadableLog);
        EXPECT_TRUE(run.problem.isEmpty()) << run.problem.toStdString();
        const QByteArray after = bytesOf(path());
        QStringList keys = writtenKeys;
        // An unreadable log must not be written over, so its line stays in the comparison. A
        // readable or absent one is saved at the start, and its line is taken out on both sides.
        if (!c.unreadableLog) {
            keys << "rizuLog";
        }
        if (!c.unreadableRules) {
            // The first run's default rules.
            keys << "rules"
                 << "defaultRulesAdded";
        }
        EXPECT_EQ(withoutKeys(after, keys), withoutKeys(c.before, keys));
        // Guards against a run that wrote nothing, which would pass the comparison above without
        // effort.
        EXPECT_NE(after, c.before);
        // A plain QSettings reads the result without the store's own handling, which shows that
        // the file is still in its format. It gives the bool back as text.
        QSettings settings(path(), QSettings::NativeFormat);
        EXPECT_EQ(settings.value("settingsTab"), QVariant(QStringLiteral("log")));
        EXPECT_EQ(settings.value("enabled"), QVariant(QStringLiteral("false")));
        EXPECT_EQ(settings.value("pausedUntil").toDateTime(),
                  QDateTime::fromSecsSinceEpoch(978'307'200 + 800'000'000, QTimeZone::utc()));
        EXPECT_EQ(permissions(path()), 0600U);
    }
}

// What is not a settings file is neither written, nor made owner-only, nor followed; the run
// says what it found and works in memory.
TEST_F(QSettingsDefaultsStoreTest, WhatIsNotASettingsFileIsLeftAsItIsAndSaidSo) {
    // Lies outside the "config" folder, so a write that followed the link would show here. For the
    // same reason clearing that folder does not remove it, and it is removed separately for each
    // case.
    const QString target = dir_.filePath("elsewhere.conf");
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* said;
    };
    const Case cases[] = {
        {"binary data",
         [&] { put(path(), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR=\0\x01", 18), 0644); },
         "not a settings file"},
        {"text without a single setting", [&] { put(path(), "hello\nworld\n", 0644); },
         "not a settings file"},
        {"a named pipe",
         [&] {
             QDir().mkpath(QFileInfo(path()).path());
             // Opening a pipe for reading normally blocks until a writer comes, and none does
             // here; a run that simply opened the path would hang.
             ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0644), 0);
         },
         "named pipe"},
        {"a sparse file of 3 GB",
         [&] {
             put(path(), "[General]\nsettingsTab=about\n", 0644);
             // Growing the file leaves a hole that takes almost no disk space, behind a beginning
             // that is valid. The size must therefore be judged before the content is read.
             ASSERT_TRUE(QFile::resize(path(), 3LL * 1024 * 1024 * 1024));
         },
         "too large"},
        {"a folder",
         [&] {
             QDir().mkpath(path());
             ::chmod(QFile::encodeName(path()).constData(), 0755);
         },
         "folder"},
        {"a symbolic link to a settings file",
         [&] {
             put(target, "[General]\nsettingsTab=about\n", 0644);
             QDir().mkpath(QFileInfo(path()).path());
             ASSERT_EQ(QFile::link(target, path()), true);
         },
         "symbolic link"},
        {"a dangling symbolic link",
         [&] {
             QDir().mkpath(QFileInfo(path()).path());
             ASSERT_EQ(QFile::link(dir_.filePath("missing.conf"), path()), true);
         },
         "symbolic link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before left a pipe, a folder or a link at the path, and the next one must start
        // without it.
        ASSERT_TRUE(QDir(dir_.filePath("config")).removeRecursively());
        QFile::remove(target);
        c.make();
        struct stat before {};
        // Looks at the link itself, not at what it points to; following a dangling link would fail
        // here.
        ASSERT_EQ(::lstat(QFile::encodeName(path()).constData(), &before), 0);
        // Reads the target and not the path, because the path may be a pipe that blocks or a file
        // of 3 GB.
        const QByteArray bytes = bytesOf(target);
        const RunResult run = runWritingOtherKeys(path());
        EXPECT_TRUE(run.problem.contains(QLatin1String(c.said))) << run.problem.toStdString();
        EXPECT_EQ(run.tabInMemory, QVariant(QStringLiteral("log")));
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(path()).constData(), &after), 0);
        // The mode shows that it was not made owner-only, the inode that no new file took its
        // place, and the time that it was not written in place.
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mtime, before.st_mtime);
        EXPECT_EQ(bytesOf(target), bytes);
        const QStringList leftovers =
            QDir(QFileInfo(path()).path()).entryList({"Lullwick.conf.*"}, QDir::Files);
        EXPECT_TRUE(leftovers.isEmpty());
    }
}

TEST_F(QSettingsDefaultsStoreTest, AReadOnlyFileOrFolderIsRespectedAndTheFailureShown) {
    const QByteArray before = "[General]\ndefaultRulesAdded=true\nsettingsTab=about\n";
    struct Case {
        const char* what;
        mode_t fileMode;
        mode_t folderMode;
        const char* said;
    };
    // Replacing a file by renaming needs write permission on the folder, not on the file, so the
    // file's own read-only mode has to be respected on purpose. A read-only folder leaves no room
    // for a temporary copy.
    const Case cases[] = {
        {"read-only file", 0400, 0700, "is read-only"},
        {"read-only folder", 0600, 0500, "folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(path(), before, c.fileMode);
        const QString folder = QFileInfo(path()).path();
        ::chmod(QFile::encodeName(folder).constData(), c.folderMode);
        const RunResult run = runWritingOtherKeys(path());
        EXPECT_TRUE(run.problem.startsWith(u"Settings could not be saved"))
            << run.problem.toStdString();
        EXPECT_TRUE(run.problem.contains(QLatin1String(c.said))) << run.problem.toStdString();
        EXPECT_EQ(run.tabInMemory, QVariant(QStringLiteral("log")));
        EXPECT_EQ(bytesOf(path()), before);
        EXPECT_EQ(permissions(path()), c.fileMode);
        // After this check the usual modes come back, so that the next case can write its file and
        // the temporary folder can be removed.
        EXPECT_EQ(permissions(folder), c.folderMode);
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        ::chmod(QFile::encodeName(path()).constData(), 0600);
    }
}

TEST_F(QSettingsDefaultsStoreTest, AFailedWriteIsShownAndTheNextOneThatWorksSavesItToo) {
    put(path(), "[General]\nsettingsTab=about\n", 0400);
    QSettingsDefaultsStore store(path());
    QSignalSpy problems(&store, &DefaultsStore::problemChanged);
    store.setBool("enabled", false);
    EXPECT_FALSE(store.lastWriteSaved());
    EXPECT_FALSE(store.problem().isEmpty());
    // One signal when the problem appears, a second when it goes away.
    EXPECT_EQ(problems.count(), 1);
    ::chmod(QFile::encodeName(path()).constData(), 0600);
    // Writes another key than the one that failed. The store must still remember that "enabled" is
    // unsaved and put both into the file.
    store.setObject("settingsTab", QStringLiteral("log"));
    EXPECT_TRUE(store.lastWriteSaved());
    EXPECT_TRUE(store.problem().isEmpty());
    EXPECT_EQ(problems.count(), 2);
    QSettings settings(path(), QSettings::NativeFormat);
    EXPECT_EQ(settings.value("enabled"), QVariant(QStringLiteral("false")));
    EXPECT_EQ(settings.value("settingsTab"), QVariant(QStringLiteral("log")));
}

// Writes killed halfway leave their temporary copies of the whole file; the next run takes
// them away, and only them.
TEST_F(QSettingsDefaultsStoreTest, ARunRemovesTheCopiesThatKilledWritesLeft) {
    put(path(), "[General]\nsettingsTab=about\n");
    const QString folder = QFileInfo(path()).path();
    // Six characters after the last dot is the shape of a temporary copy's name.
    const auto leftovers = [&] {
        return QDir(folder).entryList({"Lullwick.conf.??????"},
                                      QDir::Files | QDir::System | QDir::Hidden);
    };
    // Each write here is large enough to be caught halfway.
    const QByteArray log = "rizuLog=" + QByteArray(4 * 1024 * 1024, 'x') + '\n';
    // A kill can also land just after a copy has taken the file's place and leave nothing behind,
    // so the attempts go on until two copies are left, at most a hundred times.
    for (int attempt = 0; attempt < 100 && leftovers().size() < 2; ++attempt) {
        const qsizetype before = leftovers().size();
        const pid_t child = ::fork();
        if (child == 0) {
            // Goes on replacing the file until it is killed. Old and new content hold the same
            // tab, so the check at the end does not depend on where the kill fell.
            for (;;) {
                SettingsFile::replace(path(), "[General]\nsettingsTab=about\n" + log);
            }
        }
        // Waits until a copy beyond those already left appears, which means that a write is under
        // way, and kills right then.
        while (leftovers().size() <= before) {
            ::usleep(200);
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    ASSERT_GE(leftovers().size(), 2);
    // A random name of six small letters, about one in two hundred, looks like one the user
    // chose, and is kept as such.
    QStringList lookChosen;
    for (const QString& name : leftovers()) {
        const QString suffix = name.sliced(name.size() - 6);
        if (std::all_of(suffix.begin(), suffix.end(),
                        [](QChar c) { return c >= u'a' && c <= u'z'; })) {
            lookChosen << name;
        }
    }

    const QString outside = dir_.filePath("outside");
    put(outside, "keep\n");
    // Each entry differs from a leftover in one respect: a link, a folder, three characters
    // instead of six, small letters alone, a dash, another base name, or another owner.
    const struct {
        const char* name;
        std::function<void(const QString&)> make;
    } kept[] = {
        {"Lullwick.conf.Link01", [&](const QString& at) { QFile::link(outside, at); }},
        {"Lullwick.conf.Dir001", [](const QString& at) { QDir().mkpath(at); }},
        {"Lullwick.conf.bak", [](const QString& at) { put(at, "mine\n"); }},
        {"Lullwick.conf.backup", [](const QString& at) { put(at, "mine\n"); }},
        {"Lullwick.conf.Ab-12C", [](const QString& at) { put(at, "mine\n"); }},
        {"Other.conf.AbC123", [](const QString& at) { put(at, "mine\n"); }},
        {"Lullwick.conf.Other1",
         [](const QString& at) {
             put(at, "someone else's\n");
             // Only root can give a file away; others have no such files to meet.
             if (::geteuid() == 0) {
                 ASSERT_EQ(::chown(QFile::encodeName(at).constData(), 65534, 65534), 0);
             }
         }},
    };
    for (const auto& k : kept) {
        k.make(folder + u'/' + QLatin1String(k.name));
    }

    QSettingsDefaultsStore store(path());
    store.removeLeftovers();
    QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                              QDir::NoDotAndDotDot);
    QStringList expected = lookChosen;
    expected << QStringLiteral("Lullwick.conf");
    for (const auto& k : kept) {
        // Not given away, the last one is a leftover of this user's like any other.
        if (::geteuid() == 0 || QLatin1String(k.name) != QLatin1String("Lullwick.conf.Other1")) {
            expected << QLatin1String(k.name);
        }
    }
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
    // Removing a link must not reach the file it points to.
    EXPECT_EQ(bytesOf(outside), "keep\n");
    EXPECT_EQ(store.object("settingsTab"), QVariant(QStringLiteral("about")));
}

TEST_F(QSettingsDefaultsStoreTest, AChangeMadeByOthersMeanwhileStaysUnderThisRunsWrites) {
    put(path(), "[General]\nsettingsTab=about\n");
    QSettingsDefaultsStore store(path());
    store.setBool("enabled", false);
    // Plays another program that turns "enabled" back on and adds a key the store has not seen.
    put(path(), "[General]\nsettingsTab=about\nenabled=true\nreceiveBetaUpdates=true\n");
    store.setObject("settingsTab", QStringLiteral("log"));
    // Only the key written goes in: the one written earlier keeps its hand-made value.
    EXPECT_EQ(bytesOf(path()),
              "[General]\nsettingsTab=log\nenabled=true\nreceiveBetaUpdates=true\n");
    // Memory follows the file too: the false this store wrote earlier gives way to the true found
    // during the later write.
    EXPECT_EQ(store.object("enabled"), QVariant(true));
}

namespace {

QByteArray encodedLog(const RizuLog& log) {
    return QByteArray::fromStdString(StoredForm<RizuLog>::encode(log));
}

FreedMemory storedFreed(const QString& path) {
    const QSettingsDefaultsStore store(path);
    const auto log =
        StoredForm<RizuLog>::decode(store.object("rizuLog").toByteArray().toStdString());
    // Stands for a log that cannot be decoded. It equals neither the empty total nor the 1000 and
    // 3 used below, so a broken log cannot pass for a reset one.
    return log.ok() ? log.value().freed : FreedMemory(999, 999);
}

} // namespace

// The user edits the file while Lullwick runs: what was switched off, reset or broken by hand
// is taken as if done in the window, whether the change is seen at once or only at the next
// write, and no later write of other keys puts the old values back.
TEST_F(QSettingsDefaultsStoreTest, AHandEditWhileRunningIsTakenAndKept) {
    // QCoreApplication keeps a reference to this variable, so it is declared first and outlives
    // the application.
    int argc = 0;
    std::optional<QCoreApplication> app;
    // Noticing a change at once needs a running event loop, and a process may have just one
    // application object.
    if (QCoreApplication::instance() == nullptr) {
        app.emplace(argc, nullptr);
    }
    for (const bool seenAtOnce : {true, false}) {
        SCOPED_TRACE(seenAtOnce ? "seen at once" : "seen at the next write");
        ASSERT_TRUE(QDir(dir_.filePath("config")).removeRecursively());
        {
            QSettingsDefaultsStore earlier(path());
            earlier.setObject("rizuLog", encodedLog(RizuLog({}, FreedMemory(1000, 3))));
        }
        QSettingsDefaultsStore store(path());
        Preferences preferences(store, [] { return std::vector<AppRule>{}; });
        const VirtualClock clock;
        RizuLogStore log(store, clock);
        preferences.setEnabled(true);
        ASSERT_EQ(log.log().freed, FreedMemory(1000, 3));
        // The spies start after the set-up, so they count what the edit causes and not the writes
        // that prepared it.
        QSignalSpy switched(&preferences, &Preferences::isEnabledChanged);
        QSignalSpy logged(&log, &RizuLogStore::logChanged);

        {
            // Another program's writes, by the same replacement an editor makes.
            QSettingsDefaultsStore editor(path());
            editor.setBool("enabled", false);
            editor.setObject("rizuLog", encodedLog(RizuLog({}, FreedMemory())));
        }
        if (seenAtOnce) {
            EXPECT_TRUE(switched.wait(5000));
            // The log's signal may already have arrived during the wait above, so its count is
            // polled; waiting for a new signal could miss it.
            QTRY_COMPARE_WITH_TIMEOUT(logged.count(), 1, 5000);
        } else {
            // No event loop has run since the edit, so the store has to find it while writing this
            // unrelated key.
            store.setObject("settingsTab", QStringLiteral("log"));
        }
        EXPECT_FALSE(preferences.isEnabled());
        EXPECT_EQ(log.log().freed, FreedMemory());

        // Three writes that do not concern the switch or the freed total, the log's own save among
        // them; none may bring back true or 1000 from memory.
        store.setObject("settingsTab", QStringLiteral("about"));
        preferences.setSparesAppsUsingSound(false);
        log.save();
        EXPECT_EQ(QSettingsDefaultsStore(path()).object("enabled"), QVariant(false));
        EXPECT_EQ(storedFreed(path()), FreedMemory());

        // Rules broken by hand stop tidying and are not written over, as at a start.
        {
            QSettingsDefaultsStore editor(path());
            editor.setObject("rules", QByteArray("not rules"));
        }
        // Writing any other key makes the store read the broken rules. Setting rules afterwards
        // must then leave the broken bytes in the file.
        store.setObject("settingsTab", QStringLiteral("log"));
        EXPECT_TRUE(preferences.hasUnreadableRules());
        preferences.setRules({AppRule("org.x.A", "A", AppRule::Action::hide, 5)});
        EXPECT_EQ(QSettingsDefaultsStore(path()).object("rules"),
                  QVariant(QByteArray("not rules")));
        {
            QSettingsDefaultsStore editor(path());
            editor.setObject("rizuLog", QByteArray("not a log"));
        }
        // Forgets the signal from the first edit, so that the broken log has to account for
        // exactly one.
        logged.clear();
        store.setObject("settingsTab", QStringLiteral("about"));
        EXPECT_TRUE(log.hasUnreadableLog());
        EXPECT_EQ(logged.count(), 1);
        log.resetFreed();
        EXPECT_EQ(QSettingsDefaultsStore(path()).object("rizuLog"),
                  QVariant(QByteArray("not a log")));
    }
}

// A start holds its writes until it has shown itself; then they go out in one replacement,
// over what others changed meanwhile, and later writes go out at once.
TEST_F(QSettingsDefaultsStoreTest, HeldWritesStayInMemoryUntilWrittenThenGoOutTogether) {
    QSettingsDefaultsStore store(path());
    store.holdWrites();
    QSignalSpy changed(&store, &DefaultsStore::valueChanged);
    store.setObject("rizuLog", QByteArray("{\"entries\":[]}"));
    store.setBool("enabled", false);
    // Holding delays the file alone: signals and reads behave as if the values were saved, while
    // lastWriteSaved tells that they are not.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(store.object("enabled"), QVariant(false));
    EXPECT_FALSE(store.lastWriteSaved());
    // Not even the folder is made while writes are held.
    EXPECT_FALSE(QFile::exists(QFileInfo(path()).path()));
    // A file appears during the hold. Its tab must survive, since the held writes carry just their
    // own two keys.
    put(path(), "[General]\nsettingsTab=about\n");

    store.writeHeldWrites();
    EXPECT_TRUE(store.lastWriteSaved());
    {
        const QSettingsDefaultsStore reread(path());
        EXPECT_EQ(reread.object("settingsTab"), QVariant(QStringLiteral("about")));
        EXPECT_EQ(reread.object("enabled"), QVariant(false));
        EXPECT_EQ(reread.object("rizuLog"), QVariant(QByteArray("{\"entries\":[]}")));
    }
    store.setObject("settingsTab", QStringLiteral("log"));
    // No second call to write is needed any more, and the tab's line is changed where it stands.
    EXPECT_TRUE(bytesOf(path()).startsWith("[General]\nsettingsTab=log\n"));
}

TEST_F(QSettingsDefaultsStoreTest, WritesStillHeldWhenTheStoreGoesAreWritten) {
    {
        QSettingsDefaultsStore store(path());
        store.holdWrites();
        // Nothing asks for held writes to go out here, so the destructor at the end of this block
        // has to do it.
        store.setBool("enabled", false);
    }
    EXPECT_EQ(QSettingsDefaultsStore(path()).object("enabled"), QVariant(false));
}

// A full disk: a small file system of its own in a mount namespace of a child process, so
// nothing outside the test sees it.
TEST_F(QSettingsDefaultsStoreTest, AFullDiskLeavesTheFileAsItWasAndIsShown) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting a small file system needs root";
    }
    const QString mountPoint = dir_.filePath("small");
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    const QString file = mountPoint + "/Lullwick.conf";
    const QByteArray before = "[General]\ndefaultRulesAdded=true\nsettingsTab=about\n";
    const pid_t child = ::fork();
    // The child leaves through _exit on each path, so it does not run the destructors that would
    // delete the parent's temporary folder, nor carry on with the tests.
    if (child == 0) {
        // The order matters: first a mount namespace of its own, then private propagation so that
        // the new mount does not spread to the parent's, then the small file system. If one step
        // is refused, 77 tells the parent to skip.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=64k") !=
                0) {
            ::_exit(77);
        }
        // Must come before the filling, while there is still room.
        put(file, before);
        QFile filler(mountPoint + "/filler");
        if (!filler.open(QIODevice::WriteOnly)) {
            ::_exit(2);
        }
        const QByteArray block(4096, 'x');
        // The flush hands each block to the kernel; without it QFile could keep data in its buffer
        // and the full disk would show later. The loop ends at the first write that fails.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        const RunResult run = runWritingOtherKeys(file);
        // Compares with the system's own text for a full disk, so any other failure does not count
        // as shown.
        const bool shown = run.problem.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)));
        const bool kept = bytesOf(file) == before;
        const bool inMemory = run.tabInMemory == QVariant(QStringLiteral("log"));
        const bool noLeftovers = QDir(mountPoint).entryList({"Lullwick.conf.*"}).isEmpty();
        ::_exit(shown && kept && inMemory && noLeftovers ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Separates an environment that forbids the mount from a failed check, which gives 1, and from
    // a filler that could not be opened, which gives 2.
    if (WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "no private mount namespace with a tmpfs here";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "the failed write was not shown, or the file changed, or the value was lost";
}

} // namespace
