// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/engine/Preferences.h"
#include "monitor/engine/RunningApps.h"
#include "monitor/testing/InMemoryDefaultsStore.h"
#include "monitor/workspace/catalog/DesktopEntryCatalog.h"
#include "monitor/workspace/catalog/DesktopEntryCatalogWatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace lullwick {
namespace {

// Generous for a loaded machine; a fault fails at the deadline, a pass returns at once.
constexpr int deadlineMs = 5000;

// The XDG folders of a user who has installed nothing yet: the data home does not even exist,
// the system folder does.
class CatalogWatcherTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_DesktopEntryCatalogWatcher";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr) {
            // Left for the process to end: Qt's globals are gone by static destruction time.
            new QCoreApplication(argc, argv);
        }
    }

    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir().mkpath(system));
    }

    static void install(const QString& folder, const QString& file, const QString& name) {
        const QString path = QDir(folder).filePath(file);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(
            QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\n").arg(name).toUtf8());
    }

    bool waitUntilFound(const QString& id, bool found = true) {
        return QTest::qWaitFor([&] { return catalog.find(id).has_value() == found; }, deadlineMs);
    }

    QTemporaryDir root;
    QString user = root.filePath("home/.local/share/applications");
    QString system = root.filePath("usr/share/applications");
    DesktopEntryCatalog catalog{QStringList{user, system}};
};

TEST_F(CatalogWatcherTest, AnAppInstalledIntoAWatchedFolderIsFoundAndARemovedOneIsGone) {
    DesktopEntryCatalogWatcher watcher(catalog);
    install(system, "org.x.Editor.desktop", "Editor");
    ASSERT_TRUE(waitUntilFound("org.x.Editor"));
    EXPECT_EQ(catalog.find("org.x.Editor")->name, QStringLiteral("Editor"));

    ASSERT_TRUE(QFile::remove(QDir(system).filePath("org.x.Editor.desktop")));
    EXPECT_TRUE(waitUntilFound("org.x.Editor", false));
}

TEST_F(CatalogWatcherTest, AFolderCreatedLaterIsWatchedFromThenOn) {
    DesktopEntryCatalogWatcher watcher(catalog);
    // Three missing levels at once: the first one created is the change that is seen.
    install(user, "org.x.First.desktop", "First");
    ASSERT_TRUE(waitUntilFound("org.x.First"));

    install(user, "org.x.Second.desktop", "Second");
    EXPECT_TRUE(waitUntilFound("org.x.Second"));
}

TEST_F(CatalogWatcherTest, ASubfolderCreatedLaterIsWatchedToo) {
    DesktopEntryCatalogWatcher watcher(catalog);
    QSignalSpy reloaded(&watcher, &DesktopEntryCatalogWatcher::reloaded);
    ASSERT_TRUE(QDir().mkpath(QDir(system).filePath("kde")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reloaded.count() > 0; }, deadlineMs));

    install(system, "kde/konsole.desktop", "Konsole");
    EXPECT_TRUE(waitUntilFound("kde-konsole"));
}

TEST_F(CatalogWatcherTest, TheSubfoldersTheCatalogListedAreWatched) {
    install(system, "kde/deep/old.desktop", "Old");
    catalog.reload();
    DesktopEntryCatalogWatcher watcher(catalog);
    install(system, "kde/deep/new.desktop", "New");
    EXPECT_TRUE(waitUntilFound("kde-deep-new"));
}

// The catalog does not follow a link to a folder, but a change behind it may be one of the
// installed apps: the link is watched, as a walk of the tree finds it.
TEST_F(CatalogWatcherTest, AFolderLinkedIntoTheTreeIsWatched) {
    const QString elsewhere = root.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, QDir(system).filePath("linked")));
    catalog.reload();
    DesktopEntryCatalogWatcher watcher(catalog);
    QSignalSpy reloaded(&watcher, &DesktopEntryCatalogWatcher::reloaded);
    install(elsewhere, "org.x.Behind.desktop", "Behind");
    EXPECT_TRUE(QTest::qWaitFor([&] { return reloaded.count() > 0; }, deadlineMs));
}

TEST_F(CatalogWatcherTest, ABurstOfChangesInSeveralFoldersIsReadOnce) {
    ASSERT_TRUE(QDir().mkpath(user));
    DesktopEntryCatalogWatcher watcher(catalog);
    QSignalSpy reloaded(&watcher, &DesktopEntryCatalogWatcher::reloaded);
    // Written before the event loop runs again, as a package install writes its files.
    for (int i = 0; i < 10; ++i) {
        install(user, QStringLiteral("org.x.User%1.desktop").arg(i), QStringLiteral("U"));
        install(system, QStringLiteral("org.x.System%1.desktop").arg(i), QStringLiteral("S"));
    }
    ASSERT_TRUE(waitUntilFound("org.x.User9"));
    ASSERT_TRUE(waitUntilFound("org.x.System9"));
    EXPECT_EQ(catalog.entries().size(), 20);
    EXPECT_EQ(reloaded.count(), 1);
}

// A user's data folder without an applications folder: files come and go there all day (the
// recent-files list, caches), and none of that is a change of the installed apps.
TEST_F(CatalogWatcherTest, ChangesNextToAMissingApplicationsFolderReadNothing) {
    const QString share = QFileInfo(user).absolutePath();
    const QString home = root.filePath("home");
    ASSERT_TRUE(QDir().mkpath(share));
    DesktopEntryCatalogWatcher watcher(catalog);
    QSignalSpy reloaded(&watcher, &DesktopEntryCatalogWatcher::reloaded);

    // A watch of our own on the same folders tells when the changes have been reported; the
    // watcher under test hears them in the same turn of the loop and looks at them on the next.
    QFileSystemWatcher seen({share, home});
    QSignalSpy changes(&seen, &QFileSystemWatcher::directoryChanged);
    for (const QString& file :
         {QDir(share).filePath("recently-used.xbel"), QDir(home).filePath(".bash_history"),
          QDir(share).filePath("applications.txt")}) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("x");
    }
    ASSERT_TRUE(QDir(share).mkdir("icons"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.count() >= 2; }, deadlineMs));
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(reloaded.count(), 0);

    // Creating the applications folder itself does count, and so does what is put into it.
    install(user, "org.x.Editor.desktop", "Editor");
    ASSERT_TRUE(waitUntilFound("org.x.Editor"));
    EXPECT_GE(reloaded.count(), 1);
    const qsizetype afterCreation = reloaded.count();
    install(user, "org.x.Viewer.desktop", "Viewer");
    ASSERT_TRUE(waitUntilFound("org.x.Viewer"));
    EXPECT_GT(reloaded.count(), afterCreation);
}

// The watched folder itself goes away: the entries go with it, and a new one is followed again.
TEST_F(CatalogWatcherTest, ARemovedApplicationsFolderIsFollowedWhenItComesBack) {
    install(user, "org.x.Editor.desktop", "Editor");
    catalog.reload();
    DesktopEntryCatalogWatcher watcher(catalog);
    ASSERT_TRUE(QDir(user).removeRecursively());
    ASSERT_TRUE(waitUntilFound("org.x.Editor", false));

    install(user, "org.x.Viewer.desktop", "Viewer");
    EXPECT_TRUE(waitUntilFound("org.x.Viewer"));
}

// The program reads the installed apps once and shares that reading: the default rules asked
// for later come from the watched catalog, and still see an app installed since the start.
TEST_F(CatalogWatcherTest, DefaultRulesFromTheSharedCatalogSeeAnAppInstalledSinceTheStart) {
    install(system, "org.kde.konsole.desktop", "Konsole");
    catalog.reload();
    DesktopEntryCatalogWatcher watcher(catalog);
    InMemoryDefaultsStore store;
    Preferences preferences(store, [this] { return RunningApps::installedDefaults(catalog); });
    ASSERT_EQ(preferences.rules().size(), 1U);

    install(user, "org.gnome.Nautilus.desktop", "Files");
    ASSERT_TRUE(waitUntilFound("org.gnome.Nautilus"));
    preferences.addDefaultRules();
    std::vector<std::string> identifiers;
    for (const AppRule& rule : preferences.rules()) {
        identifiers.push_back(rule.bundleIdentifier);
    }
    EXPECT_EQ(identifiers, (std::vector<std::string>{"org.gnome.Nautilus", "org.kde.konsole"}));
}

} // namespace
} // namespace lullwick
