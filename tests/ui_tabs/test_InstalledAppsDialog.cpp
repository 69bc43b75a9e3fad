// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <ui/apps/InstalledAppsDialog.h>

using namespace lullwick;

namespace {

// The path follows from the ID, which is how the tests can name the paths they expect from
// chosenPaths(). The icon is empty unless given.
DesktopEntry entry(const char* id, const char* name, const char* icon = "") {
    DesktopEntry made;
    made.id = QString::fromLatin1(id);
    made.path = QStringLiteral("/usr/share/applications/%1.desktop").arg(made.id);
    made.name = QString::fromUtf8(name);
    made.icon = QString::fromLatin1(icon);
    return made;
}

// Deliberately not in display order, so the dialog has to sort. The icons come as a theme name, as
// an absolute path and, for three of the apps, not at all.
const QList<DesktopEntry> installed{
    entry("org.xfce.mousepad", "Mousepad", "org.xfce.mousepad"),
    entry("firefox-esr", "Firefox ESR", "firefox-esr"),
    entry("org.gnome.Calculator", "Calculator"),
    entry("app10", "App 10"),
    entry("app9", "App 9"),
    entry("xterm", "XTerm", "/usr/share/pixmaps/xterm-color_48x48.xpm"),
    [] {
        // entry() has no parameter for noDisplay, hence the lambda. This one must not be offered.
        DesktopEntry helper = entry("org.example.Helper", "Open With Helper");
        helper.noDisplay = true;
        return helper;
    }(),
};

} // namespace

// "Add App…" offers the installed apps by name, each with an icon, found by typing.
class InstalledAppsDialogTest : public QObject {
    Q_OBJECT
private slots:
    void listsTheAppsByNameWithIcons() {
        InstalledAppsDialog dialog(installed);
        // Six names come from seven entries: the helper is left out. App 9 stands before App 10
        // because digits compare as numbers; a plain text comparison would put "10" first, since
        // '1' sorts before '9'.
        QCOMPARE(dialog.shownNames(), (QStringList{"App 9", "App 10", "Calculator", "Firefox ESR",
                                                   "Mousepad", "XTerm"}));
        for (int i = 0; i < dialog.list()->count(); ++i) {
            // Holds for Calculator, App 10 and App 9 too, whose entries name no icon, so the
            // dialog must supply one.
            QVERIFY(!dialog.list()->item(i)->icon().isNull());
        }
        QVERIFY(!dialog.addButton()->isEnabled());
        // The answer is cancel before the user has done anything, so a caller never reads add from
        // an untouched dialog.
        QCOMPARE(dialog.answer(), InstalledAppsDialog::Answer::cancel);
    }

    void typingFindsAppsByNameOrIdAndReturnAddsTheBest() {
        InstalledAppsDialog dialog(installed);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClicks(dialog.searchField(), QStringLiteral("fire"));
        QCOMPARE(dialog.shownNames(), QStringList{"Firefox ESR"});
        // Nothing was clicked: typing alone has to choose the match, or Add would stay disabled.
        QCOMPARE(dialog.chosenPaths(), QStringList{"/usr/share/applications/firefox-esr.desktop"});
        QVERIFY(dialog.addButton()->isEnabled());
        // The ID counts too, and the words may come in any order.
        dialog.searchField()->setText(QStringLiteral("xfce pad"));
        // "xfce" occurs only in the ID org.xfce.mousepad, so a search of the names alone would
        // find nothing.
        QCOMPARE(dialog.shownNames(), QStringList{"Mousepad"});
        dialog.searchField()->setText(QStringLiteral("nothing like it"));
        QVERIFY(dialog.shownNames().isEmpty());
        // With no match left there is no choice either, and the earlier one must not linger.
        QVERIFY(!dialog.addButton()->isEnabled());
        dialog.searchField()->setText(QStringLiteral("calc"));
        // The key goes to the search field, where the focus is while typing, and must act as Add
        // does.
        QTest::keyClick(dialog.searchField(), Qt::Key_Return);
        QCOMPARE(dialog.answer(), InstalledAppsDialog::Answer::add);
        QCOMPARE(dialog.chosenPaths(),
                 QStringList{"/usr/share/applications/org.gnome.Calculator.desktop"});
    }

    void severalCanBeChosenAndHiddenOnesAreNot() {
        InstalledAppsDialog dialog(installed);
        // Rows follow the sorted names, not the order of the entries above: 0 is App 9 and 5 is
        // XTerm.
        dialog.list()->item(0)->setSelected(true);
        dialog.list()->item(5)->setSelected(true);
        QCOMPARE(dialog.chosenPaths(), (QStringList{"/usr/share/applications/app9.desktop",
                                                    "/usr/share/applications/xterm.desktop"}));
        // A search that hides a chosen app takes it out of the choice.
        dialog.searchField()->setText(QStringLiteral("app"));
        // XTerm drops out while App 9 stays chosen. The path is not searched: it contains
        // "applications", so "app" would otherwise match every entry.
        QCOMPARE(dialog.chosenPaths(), QStringList{"/usr/share/applications/app9.desktop"});
    }
};

QTEST_MAIN(InstalledAppsDialogTest)
#include "test_InstalledAppsDialog.moc"
