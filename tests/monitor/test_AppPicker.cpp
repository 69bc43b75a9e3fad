// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/engine/AppChooser.h"
#include "monitor/engine/AppPicker.h"
#include "monitor/engine/Preferences.h"
#include "monitor/engine/RunningApps.h"
#include "monitor/testing/InMemoryDefaultsStore.h"
#include "monitor/workspace/catalog/DesktopEntryCatalog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace lullwick {
namespace {

using Action = AppRule::Action;

// Desktop files in temporary applications folders.
class DesktopFiles : public ::testing::Test {
protected:
    QTemporaryDir root;

    QString folder(const QString& name) {
        const QString path = root.filePath(name);
        QDir().mkpath(path);
        return path;
    }

    QString write(const QString& folderPath, const QString& file, const QString& name,
                  const QString& extra = QString()) {
        const QString path = QDir(folderPath).filePath(file);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=true\n%2")
                      .arg(name, extra)
                      .toUtf8());
        return path;
    }
};

std::vector<std::string> identifiers(const std::vector<AppRule>& rules) {
    std::vector<std::string> result;
    for (const AppRule& rule : rules) {
        result.push_back(rule.bundleIdentifier);
    }
    return result;
}

class RecordingChooser : public AppChooser {
public:
    explicit RecordingChooser(std::optional<QStringList> answer) : answer_(std::move(answer)) {}
    std::optional<QStringList> chooseApplications(const QString& startFolder) override {
        asked.push_back(startFolder);
        return answer_;
    }
    QStringList asked;

private:
    std::optional<QStringList> answer_;
};

TEST_F(DesktopFiles, InstalledDefaultsKeepTheInstalledOnesInListOrderThenTheIdeSuite) {
    const QString user = folder("home/applications");
    const QString system = folder("usr/applications");
    write(system, "org.kde.konsole.desktop", "Konsole");
    write(system, "org.gnome.Nautilus.desktop", "Files");
    write(system, "com.jetbrains.CLion.desktop", "CLion (system)");
    write(user, "com.jetbrains.CLion.desktop", "CLion");
    write(user, "com.jetbrains.tools/PyCharm.desktop", "PyCharm");
    write(system, "org.mozilla.firefox.desktop", "Firefox");
    write(system, "com.jetbrains.Rider.desktop", "", "Name[xx]=Nothing\n");

    const DesktopEntryCatalog catalog({user, system});
    const std::vector<AppRule> rules = RunningApps::installedDefaults(catalog);
    for (const AppRule& rule : rules) {
        EXPECT_EQ(rule.action, Action::never);
        EXPECT_EQ(rule.minutes, 5);
        EXPECT_FALSE(rule.isWildcard());
    }
    // Subfolders join the ID with "-"; the user's folder wins over the system's.
    EXPECT_EQ(identifiers(rules),
              (std::vector<std::string>{"org.gnome.Nautilus", "org.kde.konsole",
                                        "com.jetbrains.CLion", "com.jetbrains.tools-PyCharm"}));
    EXPECT_EQ(rules[2].name, "CLion");
    EXPECT_EQ(rules[0].name, "Files");
}

TEST_F(DesktopFiles, InstalledDefaultsOnAComputerWithoutAnyListedAppAreEmpty) {
    const QString system = folder("usr/applications");
    write(system, "org.mozilla.firefox.desktop", "Firefox");
    EXPECT_TRUE(RunningApps::installedDefaults(DesktopEntryCatalog({system})).empty());
    EXPECT_TRUE(
        RunningApps::installedDefaults(DesktopEntryCatalog({root.filePath("none")})).empty());
}

TEST_F(DesktopFiles, AddDefaultsFindsAnAppInstalledAfterTheFirstStart) {
    const QString user = folder("home/applications");
    const QString system = folder("usr/applications");
    write(system, "org.kde.konsole.desktop", "Konsole");
    InMemoryDefaultsStore store;
    Preferences preferences(store, [folders = QStringList{user, system}] {
        return RunningApps::installedDefaults(folders);
    });
    ASSERT_EQ(identifiers(preferences.rules()), std::vector<std::string>{"org.kde.konsole"});

    write(user, "org.gnome.Nautilus.desktop", "Files");
    write(system, "com.jetbrains.tools/PyCharm.desktop", "PyCharm");
    preferences.addDefaultRules();
    EXPECT_EQ(identifiers(preferences.rules()),
              (std::vector<std::string>{"org.gnome.Nautilus", "org.kde.konsole",
                                        "com.jetbrains.tools-PyCharm"}));
}

TEST_F(DesktopFiles, PickedAppsBecomeHideRulesNamedWithoutTheFileEnding) {
    const QString apps = folder("applications");
    const QString editor = write(apps, "org.x.Editor.desktop", "Editor.desktop");
    const QString own = write(apps, "app.lullwick.Lullwick.desktop", "Lullwick");
    const QString broken = QDir(apps).filePath("broken.desktop");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a desktop entry");
    file.close();
    const QString viewer = write(apps, "org.x.Viewer.desktop", "My.desktop.Viewer");

    RecordingChooser chooser(
        QStringList{viewer, broken, editor, own, editor, QDir(apps).filePath("missing.desktop")});
    const std::vector<AppRule> picked =
        AppPicker::pickApps(chooser, apps, std::string("app.lullwick.Lullwick"));
    EXPECT_EQ(chooser.asked, QStringList{apps});
    // Duplicates stay: adding ignores an app that already has a rule.
    EXPECT_EQ(picked, (std::vector<AppRule>{AppRule("org.x.Viewer", "My.Viewer", Action::hide, 5),
                                            AppRule("org.x.Editor", "Editor", Action::hide, 5),
                                            AppRule("org.x.Editor", "Editor", Action::hide, 5)}));
}

TEST_F(DesktopFiles, CancellingTheChooserPicksNothing) {
    RecordingChooser chooser(std::nullopt);
    EXPECT_TRUE(AppPicker::pickApps(chooser, folder("applications"), std::nullopt).empty());
    EXPECT_EQ(chooser.asked.size(), 1);
}

} // namespace
} // namespace lullwick
