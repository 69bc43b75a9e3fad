// SPDX-License-Identifier: GPL-3.0-or-later
#include "TabsFixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <ui/running/UnruledAppRow.h>
#include <ui/running/UnruledAppsModel.h>
#include <ui/running/UnruledAppsView.h>
#include <ui/widgets/EmptyContentPlaceholder.h>
#include <ui/widgets/MinuteField.h>
#include <ui/widgets/SegmentedControl.h>

using namespace lullwick;
using Action = AppRule::Action;
using Mode = OtherAppsRule::Mode;

// Tests the list of running apps without a rule of their own. A test launches apps in the
// fixture's workspace, opens the view inside a tab widget, and then moves time, sound or
// preferences through the fixture, or clicks in a row. Checks cover the captions, the stored rules
// and which rows stay. An app given a rule here keeps its row until the tab is left, so that the
// rule can still be undone, and several tests depend on that.
class UnruledAppsViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TabsFixture> fixture;
    // Owns the view, since a tab widget becomes the parent of its pages.
    std::unique_ptr<QTabWidget> tabs;
    // Not owned. It is set by open(), which each test calls before using it, and it is no longer
    // valid once cleanup() has destroyed the tabs.
    UnruledAppsView* view = nullptr;

    // The view on the first of two tabs, as the settings window holds it.
    void open() {
        // Must run before the view is made, because preferences, monitor and defaults are
        // dereferenced for its constructor.
        fixture->start();
        tabs = std::make_unique<QTabWidget>();
        view = new UnruledAppsView(*fixture->preferences, *fixture->monitor, fixture->workspace,
                                   fixture->scheduler, *fixture->defaults);
        tabs->addTab(view, QStringLiteral("Running"));
        // An empty second page, there so that a test can leave the first one.
        tabs->addTab(new QWidget, QStringLiteral("Log"));
        tabs->resize(620, 440);
        tabs->show();
    }

    // Gives null when the app has no row, which some tests check for. Calling it again after a
    // change avoids relying on an old row pointer.
    UnruledAppRow* rowOf(const char* identifier) { return view->row(std::string(identifier)); }

private slots:
    void init() { fixture = std::make_unique<TabsFixture>(); }
    // Destroys the view along with the tabs while the objects it refers to still exist.
    void cleanup() {
        tabs.reset();
        fixture.reset();
    }

    // With no rule seeded, other apps are left alone. Rows still offer 5 minutes as a draft, ready
    // for when an action is chosen.
    void appsLeftAloneShowTheDraftMinutes() {
        fixture->workspace.launch(QStringLiteral("xterm"), QStringLiteral("XTerm"), 101);
        fixture->workspace.launch(QStringLiteral("firefox-esr"), QStringLiteral("Firefox"), 102);
        open();
        QCOMPARE(view->list()->count(), 2);
        QVERIFY(view->explanation()->text().contains(" they are left alone. "));
        for (const char* identifier : {"xterm", "firefox-esr"}) {
            UnruledAppRow* row = rowOf(identifier);
            QVERIFY(row != nullptr);
            QVERIFY2(row->caption().endsWith(" · Left alone"), qPrintable(row->caption()));
            QCOMPARE(row->minuteField()->edit()->text(), "5");
            // No segment is selected until the app has a rule, which is why the index is optional.
            QCOMPARE(row->ruleControl()->selected(), std::nullopt);
            // isHidden() asks about the button itself, while isVisible() would also depend on the
            // window and the tab around it.
            QVERIFY(row->undoButton()->isHidden());
        }
        QCOMPARE(view->countLabel()->text(), "2 apps without a rule");
    }

    // Follows one app through time passing, being switched off and being paused, and checks that
    // the caption changes each time without reopening the view.
    void statusesFollowTheTicks() {
        fixture->seedOtherApps(OtherAppsRule(Mode::quit, 120));
        auto front = fixture->workspace.launch(QStringLiteral("firefox-esr"),
                                               QStringLiteral("Firefox"), 102);
        fixture->workspace.launch(QStringLiteral("xterm"), QStringLiteral("XTerm"), 101);
        fixture->workspace.activate(front);
        open();
        // The limit is written as plain minutes here, while the countdown in the next line turns
        // the same 120 minutes into 2 h.
        QCOMPARE(rowOf("firefox-esr")->caption(), "In front · Asked to quit after 120 min unused");
        QCOMPARE(rowOf("xterm")->caption(), "Unused less than 1 min · Asked to quit in 2 h");
        QCOMPARE(rowOf("xterm")->minuteField()->edit()->text(), "120");

        // Moves the fixture's time on by 3,900 s. Of the 7,200 s limit 3,300 s remain, which is 55
        // min.
        fixture->scheduler.advance(65 * 60);
        QCOMPARE(rowOf("xterm")->caption(), "Unused for 1 h 5 min · Asked to quit in 55 min");

        fixture->preferences->setEnabled(false);
        QCOMPARE(rowOf("xterm")->caption(), "Unused for 1 h 5 min · Lullwick is off");
        // Switched on again first, so that the next caption can come from the pause and not from
        // the switch.
        fixture->preferences->setEnabled(true);
        // The end of the pause is a point in time, so it is worked out from the fixture's clock:
        // one hour from now.
        fixture->preferences->setPausedUntil(fixture->clock.now() + 3600);
        QCOMPARE(rowOf("xterm")->caption(), "Unused for 1 h 5 min · Lullwick is paused");
    }

    void soundTakesThePlaceOfTheCountdown() {
        fixture->seedOtherApps(OtherAppsRule(Mode::hide, 10));
        fixture->workspace.launch(QStringLiteral("xterm"), QStringLiteral("XTerm"), 101);
        open();
        // The 101 matches the number XTerm was launched with; that is how a stream is tied to its
        // app.
        fixture->audio.setStreams({AudioStream{1, false, false, 101, {}}});
        QCOMPARE(rowOf("xterm")->caption(), "Playing sound");
        // The app now has a stream of each kind, and the microphone wins over playing sound.
        fixture->audio.setStreams(
            {AudioStream{1, false, false, 101, {}}, AudioStream{2, true, false, 101, {}}});
        QCOMPARE(rowOf("xterm")->caption(), "Using the microphone");
        // A minute passes while the streams are open. It must not count as unused: once they end,
        // the full 10 minutes are left, not 9.
        fixture->scheduler.advance(60);
        fixture->audio.setStreams({});
        QCOMPARE(rowOf("xterm")->caption(), "Unused less than 1 min · Hidden in 10 min");
    }

    // Walks one app through the whole cycle: draft minutes, a rule made from them, minutes edited
    // in the rule, and undo.
    void typedMinutesThenActionMakeTheRuleAndUndoRemovesIt() {
        fixture->seedOtherApps(OtherAppsRule(Mode::hide, 10));
        fixture->workspace.launch(QStringLiteral("xterm"), QStringLiteral("XTerm"), 101);
        fixture->workspace.launch(QStringLiteral("firefox-esr"), QStringLiteral("Firefox"), 102);
        open();
        QCOMPARE(view->countLabel()->text(), "2 apps without a rule");
        UnruledAppRow* row = rowOf("xterm");
        QCOMPARE(row->minuteField()->edit()->text(), "10");

        // Kept and used again after the rule is made, so the row has to keep its controls when its
        // app gains a rule.
        QLineEdit* minutes = row->minuteField()->edit();
        minutes->setFocus();
        minutes->selectAll();
        QTest::keyClicks(minutes, QStringLiteral("7"));
        QTest::keyClick(minutes, Qt::Key_Return);
        // Typed minutes alone make no rule.
        QCOMPARE(fixture->storedRules().value_or(std::vector<AppRule>{}).size(), 0U);
        // The draft has to survive the commit, since the click below takes its minutes from it.
        QCOMPARE(row->minuteField()->edit()->text(), "7");

        // Segment 1 is Quit. The rule is stored with the typed 7, not with the 10 of the rule for
        // other apps.
        QTest::mouseClick(row->ruleControl()->segment(1), Qt::LeftButton);
        const std::vector<AppRule> expected{rule("xterm", "XTerm", Action::quit, 7)};
        QCOMPARE(fixture->storedRules(), expected);
        row = rowOf("xterm");
        QVERIFY(row != nullptr);
        QCOMPARE(row->caption(), "Own rule: asked to quit · also on the Apps tab");
        QVERIFY(!row->undoButton()->isHidden());
        QCOMPARE(row->undoButton()->accessibleName(), "Undo rule for XTerm");
        QCOMPARE(row->ruleControl()->selected(), 1);
        // The count drops at once although the row stays: it counts apps without a rule, not rows.
        QCOMPARE(view->countLabel()->text(), "1 app without a rule");

        // Minutes typed now go to the rule.
        minutes->setFocus();
        minutes->selectAll();
        QTest::keyClicks(minutes, QStringLiteral("900"));
        QTest::keyClick(minutes, Qt::Key_Return);
        // The same field now writes to the stored rule, and 900 is brought down to the upper limit
        // of 720.
        QCOMPARE(fixture->storedRules()->front().minutes, 720);

        QTest::mouseClick(row->undoButton(), Qt::LeftButton);
        // Undo leaves an empty list in storage, which is not the same as having nothing stored.
        QCOMPARE(fixture->storedRules(), std::vector<AppRule>{});
        row = rowOf("xterm");
        QVERIFY2(row != nullptr, "an app given a rule here stays until the tab is left");
        // With the rule gone, the caption comes from the rule for other apps again.
        QCOMPARE(row->caption(), "Unused less than 1 min · Hidden in 10 min");
        QVERIFY(row->undoButton()->isHidden());
        QCOMPARE(row->ruleControl()->selected(), std::nullopt);
    }

    void neverRuleDimsTheMinutes() {
        fixture->workspace.launch(QStringLiteral("xterm"), QStringLiteral("XTerm"), 101);
        open();
        UnruledAppRow* row = rowOf("xterm");
        // Segment 2 is Never. The draft 5 is stored with the rule even though Never does not use
        // it.
        QTest::mouseClick(row->ruleControl()->segment(2), Qt::LeftButton);
        QCOMPARE(fixture->storedRules(),
                 (std::vector<AppRule>{rule("xterm", "XTerm", Action::never, 5)}));
        QCOMPARE(row->caption(), "Own rule: left alone · also on the Apps tab");
        // Never has no time limit, so the field is disabled as well as dimmed.
        QVERIFY(!row->minuteField()->isEnabled());
        QCOMPARE(row->minuteField()->opacity(), MinuteField::dimmedOpacity);
    }

    // Leaving the tab is the point at which apps given a rule here drop out; until then they stay
    // so that a wrong click can be undone.
    void leavingTheTabDropsTheAppsGivenARule() {
        fixture->workspace.launch(QStringLiteral("xterm"), QStringLiteral("XTerm"), 101);
        fixture->workspace.launch(QStringLiteral("firefox-esr"), QStringLiteral("Firefox"), 102);
        open();
        QTest::mouseClick(rowOf("xterm")->ruleControl()->segment(0), Qt::LeftButton);
        QCOMPARE(view->addedHere(), std::set<std::string>{"xterm"});
        // Both rows are still there, although XTerm has a rule now.
        QCOMPARE(view->list()->count(), 2);

        // Switching to the second page hides the view, and that alone has to clear the set, before
        // the user comes back.
        tabs->setCurrentIndex(1);
        QVERIFY(view->addedHere().empty());
        tabs->setCurrentIndex(0);
        QCOMPARE(view->list()->count(), 1);
        // XTerm still runs; it is its rule that keeps it out of the list now.
        QVERIFY(rowOf("xterm") == nullptr);
        QVERIFY(rowOf("firefox-esr") != nullptr);
        QCOMPARE(view->countLabel()->text(), "1 app without a rule");
    }

    // Closing the window drops the rows of apps given a rule here; minutes typed into one and
    // not yet committed must reach the rule first.
    void minutesTypedThenWindowClosedReachTheRule() {
        fixture->workspace.launch(QStringLiteral("xterm"), QStringLiteral("XTerm"), 101);
        open();
        // Segment 0 is Hide. The rule is stored with the draft of 5 minutes, which the typed 42
        // then has to replace.
        QTest::mouseClick(rowOf("xterm")->ruleControl()->segment(0), Qt::LeftButton);
        QLineEdit* minutes = rowOf("xterm")->minuteField()->edit();
        minutes->setFocus();
        minutes->selectAll();
        // No Return follows, so the 42 exists just in the editor, and the next check still finds 5
        // in storage.
        QTest::keyClicks(minutes, QStringLiteral("42"));
        QCOMPARE(fixture->storedRules()->front().minutes, 5);

        // Hiding the window stands for closing it. The pending text has to be committed before the
        // row and its editor go, or the 42 would be lost.
        tabs->hide();
        QVERIFY(view->addedHere().empty());
        QCOMPARE(fixture->storedRules(),
                 (std::vector<AppRule>{rule("xterm", "XTerm", Action::hide, 42)}));
    }

    // One rule names its app exactly and the other ends in a wildcard, so com.jetbrains.clion
    // counts as having a rule too.
    void everyAppWithARuleShowsThePlaceholder() {
        fixture->seedRules({rule("com.jetbrains.*", "JetBrains apps", Action::never),
                            rule("xterm", "XTerm", Action::hide)});
        fixture->workspace.launch(QStringLiteral("xterm"), QStringLiteral("XTerm"), 101);
        fixture->workspace.launch(QStringLiteral("com.jetbrains.clion"), QStringLiteral("CLion"),
                                  102);
        open();
        QCOMPARE(view->list()->count(), 0);
        QVERIFY(view->placeholder()->isVisible());
        QCOMPARE(view->placeholder()->title(), "Every Running App Has a Rule");
        QCOMPARE(view->countLabel()->text(), "0 apps without a rule");

        // An app that starts later shows up by itself.
        fixture->workspace.launch(QStringLiteral("org.gnome.gedit"), QStringLiteral("Text Editor"),
                                  103);
        // Runs the work queued on the fixture's scheduler; the check after it also keeps Qt's
        // event loop going until the row appears.
        fixture->scheduler.runPosted();
        QTRY_COMPARE(view->list()->count(), 1);
        QVERIFY(!view->placeholder()->isVisible());
    }

    // The app is given a rule here first. That keeps a row in the list while its app runs, but
    // must not keep it after the app has ended.
    void appThatQuitsDropsOut() {
        auto app = fixture->workspace.launch(QStringLiteral("xterm"), QStringLiteral("XTerm"), 101);
        open();
        QTest::mouseClick(rowOf("xterm")->ruleControl()->segment(0), Qt::LeftButton);
        fixture->workspace.end(app);
        fixture->scheduler.runPosted();
        QTRY_COMPARE(view->list()->count(), 0);
    }

    // A tick tells the list only about the rows whose text changed; the others are not drawn
    // again.
    void aTickReportsOnlyTheRowsThatChanged() {
        fixture->seedOtherApps(OtherAppsRule(Mode::hide, 10));
        for (int i = 0; i < 5; ++i) {
            fixture->workspace.launch(QStringLiteral("org.x.App%1").arg(i),
                                      QStringLiteral("App %1").arg(i), 200 + i);
        }
        open();
        // Created after open(), so signals from filling the list are not counted.
        QSignalSpy changed(&view->model(), &QAbstractItemModel::dataChanged);
        // Neither time nor state has moved since open(), so no text can differ and no signal is
        // expected.
        fixture->monitor->tick();
        QCOMPARE(changed.count(), 0);

        // Looked up in the model, so the test does not assume that rows follow the order of
        // launch.
        const int third = view->model().indexOf("org.x.App2");
        // Index 2 is the third app launched, org.x.App2. Bringing it to the front changes its
        // caption and no other.
        fixture->workspace.activate(fixture->workspace.applications().at(2));
        fixture->monitor->tick();
        QCOMPARE(changed.count(), 1);
        // The first two arguments of dataChanged are the top left and bottom right cells. Both
        // must name the same row, or neighbours would be drawn again as well.
        QCOMPARE(changed.first().at(0).toModelIndex().row(), third);
        QCOMPARE(changed.first().at(1).toModelIndex().row(), third);
        QCOMPARE(rowOf("org.x.App2")->caption(), "In front · Hidden after 10 min unused");
    }

    // A thousand running apps get controls only for the rows in sight; minutes typed into a
    // row stay with it when it scrolls away and back.
    void onlyTheRowsInSightHaveControls() {
        fixture->seedOtherApps(OtherAppsRule(Mode::hide, 10));
        for (int i = 0; i < 1000; ++i) {
            // Padded to four digits, so sorting as text matches sorting by number and App 0000 is
            // the first row.
            fixture->workspace.launch(QStringLiteral("org.x.App%1").arg(i, 4, 10, QChar(u'0')),
                                      QStringLiteral("App %1").arg(i, 4, 10, QChar(u'0')),
                                      1000 + i);
        }
        open();
        QCOMPARE(view->list()->count(), 1000);
        // Counts the row widgets that exist, not the rows of the list, which number 1,000
        // throughout.
        const auto controls = [this] {
            return view->list()->findChildren<UnruledAppRow*>().size();
        };
        QTRY_VERIFY2(controls() > 0, "the rows in sight have their controls");
        // 50 leaves ample room for what fits into a window 440 pixels high, yet is far below one
        // widget per app.
        QVERIFY2(controls() < 50, qPrintable(QString::number(controls())));

        QLineEdit* minutes = rowOf("org.x.App0000")->minuteField()->edit();
        minutes->setFocus();
        minutes->selectAll();
        QTest::keyClicks(minutes, QStringLiteral("7"));
        QTest::keyClick(minutes, Qt::Key_Return);
        // Moves the focus out of the editor before its row scrolls away.
        view->list()->setFocus();

        view->list()->scrollToBottom();
        QTRY_VERIFY(view->list()->findChildren<UnruledAppRow*>().size() < 50);
        // A row widget may linger or serve another app, so the first app may still be found here
        // provided that its widget is hidden.
        for (UnruledAppRow* shown : view->list()->findChildren<UnruledAppRow*>()) {
            QVERIFY2(shown->app().bundleIdentifier != "org.x.App0000" || shown->isHidden(),
                     "the first row keeps no controls out of sight");
        }
        view->list()->scrollToTop();
        // The 7 cannot come from a widget that stayed in place, so the draft has to be kept apart
        // from the row's controls.
        QCOMPARE(rowOf("org.x.App0000")->minuteField()->edit()->text(), "7");
        // The rule is stored with the draft of 7, which shows that the number on screen is also
        // the one in use.
        QTest::mouseClick(rowOf("org.x.App0000")->ruleControl()->segment(1), Qt::LeftButton);
        QCOMPARE(fixture->storedRules(),
                 (std::vector<AppRule>{rule("org.x.App0000", "App 0000", Action::quit, 7)}));
    }

    void buttonOpensTheAppsTab() {
        open();
        QCOMPARE(view->changeRuleButton()->text(), "Change Rule for Other Apps…");
        // The click asks for the other tab by storing its name in the preferences, so the test
        // reads the stored value and needs no settings window.
        QTest::mouseClick(view->changeRuleButton(), Qt::LeftButton);
        QCOMPARE(fixture->storedValue(QStringLiteral("settingsTab")).toString(), "apps");
    }
};

// Needs the full QApplication, since the tests show a tab widget and send it clicks and keys.
QTEST_MAIN(UnruledAppsViewTest)
#include "test_UnruledAppsView.moc"
