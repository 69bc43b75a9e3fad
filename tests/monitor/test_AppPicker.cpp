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
    // Deleted with everything in it when the test ends, so no test sees another's files.
    QTemporaryDir root;

    // Creates missing parents too, so "home/applications" works in one call. The folder stays
    // empty until write() fills it.
    QString folder(const QString& name) {
        const QString path = root.filePath(name);
        QDir().mkpath(path);
        return path;
    }

    // Writes a minimal valid entry and returns its path. Lines in extra are placed after Exec and
    // need their own line ending.
    QString write(const QString& folderPath, const QString& file, const QString& name,
                  const QString& extra = QString()) {
        const QString path = QDir(folderPath).filePath(file);
        // The file may name a subfolder, as in "com.jetbrains.tools/PyCharm.desktop", which has to
        // exist before the file can be opened.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        // Both values go in with one arg() call, so a percent sign in the name is not taken for a
        // placeholder.
        out.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=true\n%2")
                      .arg(name, extra)
                      .toUtf8());
        // The file is closed as out goes out of scope, so its contents are on disk before a caller
        // reads them.
        return path;
    }
};

// Keeps order and duplicates, so comparing the result also checks the order of the rules.
std::vector<std::string> identifiers(const std::vector<AppRule>& rules) {
    std::vector<std::string> result;
    for (const AppRule& rule : rules) {
        result.push_back(rule.bundleIdentifier);
    }
    return result;
}

// Stands in for the file dialog: it gives a fixed answer and notes each folder it was asked to
// start in. An answer of nullopt means the person cancelled.
class RecordingChooser : public AppChooser {
public:
    explicit RecordingChooser(std::optional<QStringList> answer) : answer_(std::move(answer)) {}
    std::optional<QStringList> chooseApplications(const QString& startFolder) override {
        asked.push_back(startFolder);
        return answer_;
    }
    // One element for each call, so its size also tells how often the chooser was opened.
    QStringList asked;

private:
    std::optional<QStringList> answer_;
};

// Konsole is written before Nautilus but expected after it, which shows that the order comes from
// the built-in list and not from the files.
TEST_F(DesktopFiles, InstalledDefaultsKeepTheInstalledOnesInListOrderThenTheIdeSuite) {
    const QString user = folder("home/applications");
    const QString system = folder("usr/applications");
    write(system, "org.kde.konsole.desktop", "Konsole");
    write(system, "org.gnome.Nautilus.desktop", "Files");
    write(system, "com.jetbrains.CLion.desktop", "CLion (system)");
    write(user, "com.jetbrains.CLion.desktop", "CLion");
    write(user, "com.jetbrains.tools/PyCharm.desktop", "PyCharm");
    // An installed app that is not on the list gets no default rule.
    write(system, "org.mozilla.firefox.desktop", "Firefox");
    // An empty name with only a translated one does not count as an app, so it is missing from the
    // result even though its ID fits the suite.
    write(system, "com.jetbrains.Rider.desktop", "", "Name[xx]=Nothing\n");

    // The user's folder is given first, and the earlier folder wins when an ID occurs twice.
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
    // The system's "CLion (system)" is hidden by the user's entry of the same ID.
    EXPECT_EQ(rules[2].name, "CLion");
    EXPECT_EQ(rules[0].name, "Files");
}

// What an app says it is counts as much as a listed ID: terminals, file managers, IDEs, video
// calls and remote desktops under any ID.
TEST_F(DesktopFiles, InstalledDefaultsTakeTheProtectedKindsFromTheCategories) {
    const QString user = folder("home/applications");
    const QString system = folder("usr/applications");
    write(system, "org.kde.konsole.desktop", "Konsole",
          "Categories=Qt;KDE;System;TerminalEmulator;\n");
    write(system, "debian-uxterm.desktop", "UXTerm", "Categories=System;TerminalEmulator;\n");
    // Blanks around the separators must not keep a category from being recognised.
    write(system, "com.gexperts.Tilix.desktop", "Tilix",
          "Categories= GNOME ; TerminalEmulator ;\n");
    write(system, "caja.desktop", "Files", "Categories=GTK;System;Utility;Core;FileManager;\n");
    // A text editor is not one of the protected kinds, so this one must be absent below.
    write(system, "org.gnome.gitlab.Mousepad.desktop", "Mousepad",
          "Categories=Utility;TextEditor;GTK;\n");
    write(system, "net.sf.geany.desktop", "Geany", "Categories=GTK;Development;IDE;\n");
    write(system, "org.jitsi.Meet.desktop", "Jitsi", "Categories=Network;VideoConference;\n");
    write(system, "org.tigervnc.vncviewer.desktop", "VNC Viewer",
          "Categories=Network;RemoteAccess;\n");
    // A kind that merely starts like one, and a category named in another key.
    write(system, "org.x.Fake.desktop", "Fake", "Categories=TerminalEmulatorish;\nKeywords=IDE;\n");
    // The user's own entry of an ID wins, and says it is no terminal.
    write(user, "debian-xterm.desktop", "My XTerm", "Categories=Utility;\n");
    // The user's entry hides this one along with its terminal category. The ID still gets a rule,
    // because it is on the list.
    write(system, "debian-xterm.desktop", "XTerm", "Categories=System;TerminalEmulator;\n");
    // Fits both the suite and the IDE category, but must appear once, in the suite's place at the
    // end.
    write(system, "com.jetbrains.CLion.desktop", "CLion", "Categories=Development;IDE;\n");

    const std::vector<AppRule> rules =
        RunningApps::installedDefaults(DesktopEntryCatalog({user, system}));
    for (const AppRule& rule : rules) {
        EXPECT_EQ(rule.action, Action::never);
        EXPECT_EQ(rule.minutes, 5);
    }
    // The listed ones first, in list order; then the others in the folders' order; the suite's
    // last. A listed app keeps its listed name.
    EXPECT_EQ(
        identifiers(rules),
        (std::vector<std::string>{"org.kde.konsole", "debian-xterm", "caja", "com.gexperts.Tilix",
                                  "debian-uxterm", "net.sf.geany", "org.jitsi.Meet",
                                  "org.tigervnc.vncviewer", "com.jetbrains.CLion"}));
    // The user's file says "My XTerm", and the listed name still wins.
    EXPECT_EQ(rules[1].name, "XTerm");
    // An app found by its category has no listed name, so it takes the one from its entry. It
    // follows Tilix although its file was written earlier.
    EXPECT_EQ(rules[4].name, "UXTerm");
    // The same through the folders, read at the call.
    EXPECT_EQ(identifiers(RunningApps::installedDefaults(QStringList{user, system})),
              identifiers(rules));
}

// No match gives an empty list and no error, both for a folder without listed apps and for one
// that does not exist.
TEST_F(DesktopFiles, InstalledDefaultsOnAComputerWithoutAnyListedAppAreEmpty) {
    const QString system = folder("usr/applications");
    write(system, "org.mozilla.firefox.desktop", "Firefox");
    EXPECT_TRUE(RunningApps::installedDefaults(DesktopEntryCatalog({system})).empty());
    EXPECT_TRUE(
        RunningApps::installedDefaults(DesktopEntryCatalog({root.filePath("none")})).empty());
}

// Preferences gets a function and not a finished list, so each call looks at the folders as they
// are by then.
TEST_F(DesktopFiles, AddDefaultsFindsAnAppInstalledAfterTheFirstStart) {
    const QString user = folder("home/applications");
    const QString system = folder("usr/applications");
    write(system, "org.kde.konsole.desktop", "Konsole");
    InMemoryDefaultsStore store;
    Preferences preferences(store, [folders = QStringList{user, system}] {
        return RunningApps::installedDefaults(folders);
    });
    // With nothing stored yet, the rules are the defaults found at the start.
    ASSERT_EQ(identifiers(preferences.rules()), std::vector<std::string>{"org.kde.konsole"});

    write(user, "org.gnome.Nautilus.desktop", "Files");
    write(system, "com.jetbrains.tools/PyCharm.desktop", "PyCharm");
    preferences.addDefaultRules();
    // The newcomers are put in at their place in the default order, Nautilus ahead of Konsole, and
    // the rule already there is not doubled.
    EXPECT_EQ(identifiers(preferences.rules()),
              (std::vector<std::string>{"org.gnome.Nautilus", "org.kde.konsole",
                                        "com.jetbrains.tools-PyCharm"}));
}

// Of six chosen paths three become rules. The broken file, the missing one and the program's own
// entry drop out without stopping the rest.
TEST_F(DesktopFiles, PickedAppsBecomeHideRulesNamedWithoutTheFileEnding) {
    const QString apps = folder("applications");
    const QString editor = write(apps, "org.x.Editor.desktop", "Editor.desktop");
    const QString own = write(apps, "app.lullwick.Lullwick.desktop", "Lullwick");
    const QString broken = QDir(apps).filePath("broken.desktop");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a desktop entry");
    // Closed here because file lives until the end of the test, and the text has to be on disk
    // before pickApps() reads it.
    file.close();
    // The ending is taken out in the middle of a name too: "My.desktop.Viewer" becomes
    // "My.Viewer".
    const QString viewer = write(apps, "org.x.Viewer.desktop", "My.desktop.Viewer");

    RecordingChooser chooser(
        QStringList{viewer, broken, editor, own, editor, QDir(apps).filePath("missing.desktop")});
    // The last argument is the ID to leave out, here that of the entry in own. The others keep the
    // order in which they were chosen.
    const std::vector<AppRule> picked =
        AppPicker::pickApps(chooser, apps, std::string("app.lullwick.Lullwick"));
    EXPECT_EQ(chooser.asked, QStringList{apps});
    // Duplicates stay: adding ignores an app that already has a rule.
    EXPECT_EQ(picked, (std::vector<AppRule>{AppRule("org.x.Viewer", "My.Viewer", Action::hide, 5),
                                            AppRule("org.x.Editor", "Editor", Action::hide, 5),
                                            AppRule("org.x.Editor", "Editor", Action::hide, 5)}));
}

// A cancelled dialog gives the same empty result as choosing nothing, and it is not opened a
// second time.
TEST_F(DesktopFiles, CancellingTheChooserPicksNothing) {
    RecordingChooser chooser(std::nullopt);
    EXPECT_TRUE(AppPicker::pickApps(chooser, folder("applications"), std::nullopt).empty());
    EXPECT_EQ(chooser.asked.size(), 1);
}

} // namespace
} // namespace lullwick
