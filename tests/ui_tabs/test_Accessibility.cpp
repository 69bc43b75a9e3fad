// SPDX-License-Identifier: GPL-3.0-or-later
#include "TabsFixture.h"
#include "monitor/engine/AppChooser.h"

#include <QAccessible>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <ui/apps/RulesView.h>
#include <ui/log/LogView.h>
#include <ui/running/UnruledAppsList.h>
#include <ui/running/UnruledAppsView.h>

using namespace lullwick;
using Action = AppRule::Action;
using Mode = OtherAppsRule::Mode;

namespace {

// RulesView wants a chooser by reference, though no test here adds an app. Answering nullopt at
// once means that no dialog can open and hold up the run.
class NoChooser : public AppChooser {
public:
    std::optional<QStringList> chooseApplications(const QString&) override { return std::nullopt; }
};

// What a screen reader finds under an element: each descendant as "role: name".
QStringList spoken(QAccessibleInterface* element) {
    // Walks the tree depth first, a parent before its children, and returns one flat list. A null
    // element gives an empty list, so the caller need not check what child() returned.
    QStringList found;
    for (int i = 0; element != nullptr && i < element->childCount(); ++i) {
        QAccessibleInterface* child = element->child(i);
        // Skipping an invisible child skips everything beneath it as well, so controls inside a
        // hidden container do not count as reachable.
        if (child == nullptr || child->state().invisible) {
            continue;
        }
        const QString name = child->text(QAccessible::Name);
        // An element without a name adds no line, but its children are still visited below: a
        // plain container must not hide the named controls inside it.
        if (!name.isEmpty()) {
            found << QStringLiteral("%1: %2").arg(qAccessibleRoleString(child->role()), name);
        }
        found << spoken(child);
    }
    return found;
}

// Unlike spoken(), this needs an element that is not null.
QString roleAndName(QAccessibleInterface* element) {
    return QStringLiteral("%1: %2").arg(qAccessibleRoleString(element->role()),
                                        element->text(QAccessible::Name));
}

} // namespace

// A screen reader reads every row of the Apps, Running and Log tabs by what it is and what it
// does, and reaches each control in a row by a name that says which app it acts on.
class AccessibilityTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TabsFixture> fixture;

private slots:
    // Each test gets a new fixture, and with it a new temporary folder, so no settings pass from
    // one test to the next. The views are locals of the test functions and are gone before
    // cleanup() frees the stores they refer to, even when a failed check returns early.
    void init() { fixture = std::make_unique<TabsFixture>(); }
    void cleanup() { fixture.reset(); }

    // The rule for other apps is seeded as well because both rows mention it: a never rule says
    // what it protects from, and an own rule says what it replaces.
    void appsRowsSayTheirRuleAndExposeTheirControls() {
        fixture->seedRules({AppRule("firefox-esr", "Firefox ESR", Action::hide, 10),
                            AppRule("org.gnome.Nautilus", "Files", Action::never, 5)});
        fixture->seedOtherApps(OtherAppsRule(Mode::quit, 30));
        fixture->start();
        // Declared before the view, which holds on to it, so that it is destroyed after the view.
        NoChooser chooser;
        RulesView view(*fixture->preferences, fixture->workspace, fixture->scheduler, chooser);
        view.resize(620, 440);
        view.show();
        // The elements have to be on screen first: spoken() leaves out whatever reports itself
        // invisible.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view.list());
        QVERIFY(list != nullptr);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Rules"));
        QCOMPARE(list->childCount(), 2);
        // The rules in the order they were given.
        QAccessibleInterface* files = list->child(1);
        QCOMPARE(roleAndName(files),
                 QStringLiteral("ListItem: Files: never tidied. Not quit by the rule for other "
                                "apps"));
        // A screen reader moves up as well as down. The row must lead back to the list, and the
        // list must find the row at the index it was fetched from.
        QCOMPARE(files->parent()->object(), view.list());
        QCOMPARE(list->indexOfChild(files), 1);
        QCOMPARE(roleAndName(list->child(0)),
                 QStringLiteral("ListItem: Firefox ESR: hide after 10 min unused. Own rule, "
                                "instead of quit after 30 min"));
        const QStringList firefox = spoken(list->child(0));
        for (const char* expected :
             {"Hide Firefox ESR", "Quit Firefox ESR", "Never tidy Firefox ESR",
              "Minutes before Firefox ESR is tidied"}) {
            // The role is left open here and only the name is fixed. Matching from the ": " that
            // spoken() puts between them makes the whole name count: a control called "Do not Quit
            // Firefox ESR" would not pass for "Quit Firefox ESR".
            QVERIFY2(std::any_of(firefox.begin(), firefox.end(),
                                 [expected](const QString& line) {
                                     return line.endsWith(QLatin1String(": ") +
                                                          QLatin1String(expected));
                                 }),
                     qPrintable(firefox.join(QStringLiteral(" | "))));
        }
        // For the minutes the role matters too, since it tells the user that the value can be
        // stepped up and down.
        QVERIFY(firefox.contains(QStringLiteral("SpinBox: Minutes before Firefox ESR is tidied")));
        // A row chosen in the list is selected for the screen reader too.
        QVERIFY(files->state().selectable);
        QVERIFY(!files->state().selected);
        view.list()->item(1)->setSelected(true);
        QVERIFY(files->state().selected);
        QVERIFY(files->state().multiSelectable);
        QVERIFY(!list->child(0)->state().selected);
    }

    void runningRowsSayWhatWillHappenAndExposeTheirControls() {
        fixture->seedOtherApps(OtherAppsRule(Mode::hide, 10));
        // Launched before start(), so both apps are already running when the monitor is made, as
        // at a real program start.
        fixture->workspace.launch(QStringLiteral("xterm"), QStringLiteral("XTerm"), 101);
        fixture->workspace.launch(QStringLiteral("org.xfce.mousepad"), QStringLiteral("Mousepad"),
                                  102);
        fixture->start();
        QTabWidget tabs;
        // No delete is needed: addTab() gives the view to the tab widget, which destroys it.
        auto* view =
            new UnruledAppsView(*fixture->preferences, *fixture->monitor, fixture->workspace,
                                fixture->scheduler, *fixture->defaults);
        tabs.addTab(view, QStringLiteral("Running"));
        tabs.resize(620, 440);
        tabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view->list());
        QCOMPARE(list->role(), QAccessible::List);
        // QTRY_COMPARE keeps the event loop running and compares again until the count fits or its
        // time is up, so rows that are filled in after the window shows are waited for.
        QTRY_COMPARE(list->childCount(), 2);
        QStringList rows;
        for (int i = 0; i < list->childCount(); ++i) {
            QCOMPARE(list->child(i)->role(), QAccessible::ListItem);
            rows << list->child(i)->text(QAccessible::Name);
        }
        // Joined into one text so that the checks do not depend on which app comes first, and so
        // that a failure prints both rows.
        const QString all = rows.join(QStringLiteral(" | "));
        // "idden" matches "Hidden" and "hidden", so the place of the word in the sentence is left
        // open. The dot that separates parts on screen must not reach the spoken text of either
        // row.
        QVERIFY2(all.contains(QStringLiteral("Mousepad: ")) &&
                     all.contains(QStringLiteral("idden")) && !all.contains(QStringLiteral("·")),
                 qPrintable(all));
        QStringList controls;
        for (int i = 0; i < list->childCount(); ++i) {
            controls << spoken(list->child(i));
        }
        // The controls of both rows are pooled, which works because each name includes its app.
        // One name from the XTerm row is enough to show that the second row exposes its controls
        // too.
        for (const char* expected : {"Hide Mousepad", "Quit Mousepad", "Never tidy Mousepad",
                                     "Minutes before Mousepad is tidied", "Hide XTerm"}) {
            QVERIFY2(std::any_of(controls.begin(), controls.end(),
                                 [expected](const QString& line) {
                                     return line.endsWith(QLatin1String(": ") +
                                                          QLatin1String(expected));
                                 }),
                     qPrintable(controls.join(QStringLiteral(" | "))));
        }
    }

    // The entry is dated 120 seconds before the virtual now, and the zone and locale are passed
    // in, so the spoken text does not depend on the machine running the test.
    void logItemsReadAsSentences() {
        Uuid::Bytes bytes{};
        bytes[0] = 0x40;
        bytes[15] = 1;
        fixture->seedLog(RizuLog(
            {RizuLogEntry(Uuid(bytes), fixture->clock.now() - 120, "org.xfce.mousepad", "Mousepad",
                          Action::hide, 1, RizuOutcome::hidden(), std::nullopt)}));
        fixture->start();
        LogView view(*fixture->log, fixture->workspace, fixture->clock, QTimeZone::utc(),
                     QLocale(QLocale::English, QLocale::UnitedStates));
        view.resize(620, 440);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view.list());
        QVERIFY(list != nullptr);
        QStringList items;
        for (int i = 0; i < list->childCount(); ++i) {
            // Children with another role are passed over, so the count of 1 below is about log
            // entries alone.
            if (list->child(i)->role() == QAccessible::ListItem) {
                items << list->child(i)->text(QAccessible::Name);
            }
        }
        QCOMPARE(items.size(), 1);
        // The beginning and the end are fixed, while the time between them is not compared. The
        // check for ", ," catches an empty part that was joined in with its commas.
        QVERIFY2(items[0].startsWith(QStringLiteral("Mousepad: Hide after 1 min unused, ")),
                 qPrintable(items[0]));
        QVERIFY2(!items[0].contains(QStringLiteral("·")) &&
                     !items[0].contains(QStringLiteral(", ,")),
                 qPrintable(items[0]));
        QVERIFY2(items[0].endsWith(QStringLiteral(". Hidden.")), qPrintable(items[0]));
    }
};

QTEST_MAIN(AccessibilityTest)
#include "test_Accessibility.moc"
