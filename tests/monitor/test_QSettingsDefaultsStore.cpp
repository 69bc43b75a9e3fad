// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/defaults/QSettingsDefaultsStore.h"

#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lullwick;

namespace {

mode_t permissions(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return 0;
    }
    return info.st_mode & 07777;
}

class QSettingsDefaultsStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path() const { return dir_.filePath("config/Lullwick/Lullwick.conf"); }
    QString fileText() const {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir dir_;
};

TEST_F(QSettingsDefaultsStoreTest, EachTypeComesBackFromTheFileAsWritten) {
    const QByteArray data("{\"a\":\"\xc3\xa9\"}\0\xff\n[x]=y", 17);
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);
    {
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
        EXPECT_EQ(value.metaType(), c.expected.metaType());
        EXPECT_EQ(value, c.expected);
    }
    EXPECT_EQ(store.object("pausedUntil").toDateTime().toMSecsSinceEpoch(), 1'700'000'000'123);
    EXPECT_TRUE(store.boolValue("defaultRulesAdded"));
    EXPECT_FALSE(store.boolValue("enabled"));
    EXPECT_FALSE(store.boolValue("settingsTab"));
}

TEST_F(QSettingsDefaultsStoreTest, TheWritingStoreAnswersWithTheSameTypes) {
    QSettingsDefaultsStore store(path());
    store.setBool("enabled", true);
    EXPECT_EQ(store.object("enabled"), QVariant(true));
    EXPECT_TRUE(store.boolValue("enabled"));
    store.setObject("enabled", QStringLiteral("yes"));
    EXPECT_FALSE(store.boolValue("enabled"));
}

TEST_F(QSettingsDefaultsStoreTest, RegisteredDefaultsAnswerAbsentKeysAndAreNeverWritten) {
    QSettingsDefaultsStore store(path());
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

    store.setObject("enabled", QVariant());
    store.setObject("pausedUntil", QVariant());
    EXPECT_TRUE(store.boolValue("enabled"));
    EXPECT_FALSE(store.object("pausedUntil").isValid());
    EXPECT_FALSE(QSettingsDefaultsStore(path()).object("enabled").isValid());
}

TEST_F(QSettingsDefaultsStoreTest, ReportsWritesThatChangeAKey) {
    QSettingsDefaultsStore store(path());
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
    const mode_t previous = ::umask(0);
    QSettingsDefaultsStore store(path());
    for (int i = 0; i < 3; ++i) {
        store.setObject("rizuLog", QByteArray::number(i));
        EXPECT_EQ(permissions(path()), 0600U);
    }
    ::umask(previous);
    EXPECT_EQ(permissions(dir_.filePath("config/Lullwick")), 0700U);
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
        store.setObject("rizuLog", QByteArray("{\"entries\":[]}"));
        store.setBool("enabled", false);
        ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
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
    EXPECT_EQ(store.object("rules").metaType().id(), QMetaType::QStringList);
    EXPECT_EQ(store.object("otherApps"), QVariant(QStringLiteral("12")));
    EXPECT_FALSE(store.boolValue("enabled"));
}

TEST_F(QSettingsDefaultsStoreTest, TheStandardFileIsInTheUserConfigFolder) {
    EXPECT_EQ(QSettingsDefaultsStore::standardFilePath(),
              QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                  "/Lullwick/Lullwick.conf");
}

} // namespace
