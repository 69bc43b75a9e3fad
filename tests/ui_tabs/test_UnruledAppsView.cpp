// SPDX-License-Identifier: GPL-3.0-or-later
#include "Ink.h"
#include "TabsFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <monitor/testing/InMemoryTerminalJobs.h>
#include <ui/running/UnruledAppRow.h>
#include <ui/running/UnruledAppsModel.h>
#include <ui/running/UnruledAppsView.h>
#include <ui/widgets/ElidedLabel.h>
#include <ui/widgets/EmptyContentPlaceholder.h>
#include <ui/widgets/MinuteField.h>
#include <ui/widgets/SegmentedControl.h>

using namespace lullwick;
using Action = AppRule::Action;
using Mode = OtherAppsRule::Mode;

namespace {

// A dark palette like Breeze Dark, and a high-contrast one with a yellow selection; the rest
// of each palette comes from the light one.
QPalette namedPalette(const QString& name) {
    // A default palette has no roles set of its own, so a role left untouched below falls back to
    // the application's palette.
    QPalette palette;
    // setColor without a colour group sets the active, inactive and disabled groups alike, so the
    // colours read back later do not depend on whether the window is active.
    const auto set = [&palette](QColor window, QColor text, QColor button, QColor highlight) {
        for (const auto role : {QPalette::Window, QPalette::Base, QPalette::AlternateBase}) {
            palette.setColor(role, window);
        }
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            palette.setColor(role, text);
        }
        palette.setColor(QPalette::Button, button);
        palette.setColor(QPalette::Highlight, highlight);
    };
    // Any other name matches neither branch and returns the default palette unchanged.
    if (name == QStringLiteral("dark")) {
        set(QColor(0x2a, 0x2e, 0x32), QColor(0xfc, 0xfc, 0xfc), QColor(0x31, 0x36, 0x3b),
            QColor(0x3d, 0xae, 0xe9));
    } else if (name == QStringLiteral("contrast")) {
        set(Qt::black, Qt::white, Qt::black, QColor(0xff, 0xff, 0x00));
    }
    return palette;
}

} // namespace

// Drives the view with real mouse clicks and key presses, against a fixture whose clock moves only
// when a test advances its scheduler. Qt Test runs init() before and cleanup() after each test
// slot, and again for each data row, so no rule, app or draft carries over. A test usually seeds
// rules and launches apps, calls open(), acts on a row, then checks both the row and what was
// stored. In the rows' segmented control, segment 0 is hide, 1 is quit and 2 is never.
class UnruledAppsViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TabsFixture> fixture;
    // Declared after the fixture, so it is also destroyed first if cleanup() has not run: the view
    // inside was built from the fixture's objects.
    std::unique_ptr<QTabWidget> tabs;
    // Owned by the tab widget, since addTab() reparents it. The pointer is good from open() until
    // cleanup() and must not be deleted here.
    UnruledAppsView* view = nullptr;

    // The view on the first of two tabs, as the settings window holds it.
    void open() {
        // Whatever a test seeded or launched before open() is already in place when the fixture
        // starts and the view is built, so the first captions reflect it.
        fixture->start();
        tabs = std::make_unique<QTabWidget>();
        view = new UnruledAppsView(*fixture->preferences, *fixture->monitor, fixture->workspace,
                                   fixture->scheduler, *fixture->defaults);
        tabs->addTab(view, QStringLiteral("Running"));
        tabs->addTab(new QWidget, QStringLiteral("Log"));
        // A fixed size settles how many rows fit. The tests that count rows with controls, or
        // expect three rows in sight and thirty not to fit, depend on it.
        tabs->resize(620, 440);
        tabs->show();
    }

    // Gives null for an app that is not listed. Tests ask again after a rule is made or undone
    // instead of trusting an earlier pointer, as the list may have been rebuilt by then.
    UnruledAppRow* rowOf(const char* identifier) { return view->row(std::string(identifier)); }

private slots:
    void init() { fixture = std::make_unique<TabsFixture>(); }
    // The tabs go first because the view refers to the fixture's preferences, monitor, workspace
    // and scheduler, which must outlive it.
    void cleanup() {
        tabs.reset();
        fixture.reset();
    }

    // Nothing is seeded here, so the defaults apply: other apps are left alone, and the minute
    // field offers 5 as a draft for a rule not yet made.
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
            QCOMPARE(row->ruleControl()->selected(), std::nullopt);
            // isHidden() reads the button's own flag, whereas isVisible() would also be false
            // whenever a parent is not shown.
            QVERIFY(row->undoButton()->isHidden());
        }
        QCOMPARE(view->countLabel()->text(), "2 apps without a rule");
    }

    void statusesFollowTheTicks() {
        fixture->seedOtherApps(OtherAppsRule(Mode::quit, 120));
        auto front = fixture->workspace.launch(QStringLiteral("firefox-esr"),
                                               QStringLiteral("Firefox"), 102);
        fixture->workspace.launch(QStringLiteral("xterm"), QStringLiteral("XTerm"), 101);
        // Firefox was launched before XTerm, so it is activated explicitly to be the app in front
        // when the view opens.
        fixture->workspace.activate(front);
        open();
        QCOMPARE(rowOf("firefox-esr")->caption(), "In front · Asked to quit after 120 min unused");
        QCOMPARE(rowOf("xterm")->caption(), "Unused less than 1 min · Asked to quit in 2 h");
        QCOMPARE(rowOf("xterm")->minuteField()->edit()->text(), "120");

        // 65 * 60 is 3900 seconds, or 1 h 5 min unused. Of the 120 minutes that leaves 55, the
        // number in the caption.
        fixture->scheduler.advance(65 * 60);
        QCOMPARE(rowOf("xterm")->caption(), "Unused for 1 h 5 min · Asked to quit in 55 min");

        // Switching off replaces only the second half of the caption; the unused time stays. No
        // time is advanced here, so the row must follow the preference itself and not wait for a
        // tick.
        fixture->preferences->setEnabled(false);
        QCOMPARE(rowOf("xterm")->caption(), "Unused for 1 h 5 min · Lullwick is off");
        // Enabled again before the pause is set, so that the pause alone accounts for the next
        // caption. The pause ends 3600 seconds, one hour, after the fixture's clock.
        fixture->preferences->setEnabled(true);
        fixture->preferences->setPausedUntil(fixture->clock.now() + 3600);
        QCOMPARE(rowOf("xterm")->caption(), "Unused for 1 h 5 min · Lullwick is paused");
    }

    void soundTakesThePlaceOfTheCountdown() {
        fixture->seedOtherApps(OtherAppsRule(Mode::hide, 10));
        fixture->workspace.launch(QStringLiteral("xterm"), QStringLiteral("XTerm"), 101);
        open();
        // The stream carries 101, the number XTerm was launched with, which is how it is matched
        // to that row.
        fixture->audio.setStreams({AudioStream{1, false, false, 101, {}}});
        QCOMPARE(rowOf("xterm")->caption(), "Playing sound");
        // Both streams belong to XTerm. The second one, with its first flag set, is a recording,
        // and the microphone wins over playback in the caption.
        fixture->audio.setStreams(
            {AudioStream{1, false, false, 101, {}}, AudioStream{2, true, false, 101, {}}});
        QCOMPARE(rowOf("xterm")->caption(), "Using the microphone");
        // A minute passes while the streams are open, yet it does not count as unused: once they
        // end, the caption is back to less than 1 min with the full 10 minutes ahead.
        fixture->scheduler.advance(60);
        fixture->audio.setStreams({});
        QCOMPARE(rowOf("xterm")->caption(), "Unused less than 1 min · Hidden in 10 min");
    }

    // A rule chosen here for an app unused for a while acts a full period later, and says so.
    void aRuleChosenHereSaysWhenItActs() {
        fixture->seedOtherApps(OtherAppsRule(Mode::leaveAlone, 5));
        auto app =
            fixture->workspace.launch(QStringLiteral("mousepad"), QStringLiteral("Mousepad"), 101);
        open();
        // 600 seconds is 10 minutes unused, twice the 5 minutes the new rule will have. If the
        // rule counted from the last use, the app would be asked to quit at once.
        fixture->scheduler.advance(600);
        QTest::mouseClick(rowOf("mousepad")->ruleControl()->segment(1), Qt::LeftButton);
        QCOMPARE(app->terminateRequests(), 0);
        QCOMPARE(rowOf("mousepad")->caption(),
                 "Own rule: asked to quit in 5 min · also on the Apps tab");
        // Two of the five minutes pass, so the caption falls to 3 min and there is still no
        // request.
        fixture->scheduler.advance(120);
        QCOMPARE(app->terminateRequests(), 0);
        QCOMPARE(rowOf("mousepad")->caption(),
                 "Own rule: asked to quit in 3 min · also on the Apps tab");
        // 120 + 180 is 300 seconds, exactly the 5 minutes since the rule was made, and the request
        // comes at that point and not before.
        fixture->scheduler.advance(180);
        QCOMPARE(app->terminateRequests(), 1);
    }

    // The engine's reasons to wait take the place of the countdown.
    void aRunningCommandOrAnOpenQuestionIsShown() {
        fixture->seedOtherApps(OtherAppsRule(Mode::quit, 1));
        auto term =
            fixture->workspace.launch(QStringLiteral("xterm"), QStringLiteral("XTerm"), 101);
        auto editor =
            fixture->workspace.launch(QStringLiteral("mousepad"), QStringLiteral("Mousepad"), 102);
        InMemoryTerminalJobs jobs;
        // 101 is XTerm's number, so the running command holds back XTerm alone; Mousepad, launched
        // as 102, acts as the comparison.
        jobs.setRunsCommand(101, true);
        open();
        fixture->monitor->setTerminalJobs(&jobs);
        // Both apps reach the 1 minute limit together. Mousepad is asked to quit, while XTerm gets
        // no request and its caption gives the reason.
        fixture->scheduler.advance(60);
        QCOMPARE(rowOf("xterm")->caption(), "Running a command");
        QCOMPARE(term->terminateRequests(), 0);
        QCOMPARE(editor->terminateRequests(), 1);
        // The app has been asked and is now busy answering, for example with a question about
        // unsaved work. The row shows that from the next tick, 15 seconds later.
        editor->setAnsweringQuit(true);
        fixture->scheduler.advance(15);
        QCOMPARE(rowOf("mousepad")->caption(), "Asked to quit · waiting for its answer");

        // 90 seconds have gone by in total, more than the limit, but the end of the command starts
        // the minute afresh: the caption promises a full minute and no request follows at once.
        jobs.setRunsCommand(101, false);
        fixture->scheduler.advance(15);
        QCOMPARE(rowOf("xterm")->caption(), "Unused less than 1 min · Asked to quit in 1 min");
    }

    // The check a few seconds after a hide finds it done; the row says so then, not a tick later.
    void aHideShowsAsDoneOnceItIsChecked() {
        fixture->seedOtherApps(OtherAppsRule(Mode::hide, 1));
        auto viewer =
            fixture->workspace.launch(QStringLiteral("xlogo"), QStringLiteral("XLogo"), 101);
        // The app receives the hide request but does not act on it, so the request is counted
        // while the row still has to report the hide as pending.
        viewer->setFollowsHide(false);
        open();
        fixture->scheduler.advance(60);
        QCOMPARE(viewer->hideRequests(), 1);
        QCOMPARE(rowOf("xlogo")->caption(), "Unused for 1 min · Hidden at the next check");
        // The window manager takes its time.
        viewer->setHidden(true);
        // Three seconds are enough for the follow-up check. At 63 seconds in total the unused time
        // still reads 1 min, so only the second half of the caption changes.
        fixture->scheduler.advance(3);
        QCOMPARE(rowOf("xlogo")->caption(), "Unused for 1 min · Already hidden");
    }

    void typedMinutesThenActionMakeTheRuleAndUndoRemovesIt() {
        fixture->seedOtherApps(OtherAppsRule(Mode::hide, 10));
        fixture->workspace.launch(QStringLiteral("xterm"), QStringLiteral("XTerm"), 101);
        fixture->workspace.launch(QStringLiteral("firefox-esr"), QStringLiteral("Firefox"), 102);
        open();
        QCOMPARE(view->countLabel()->text(), "2 apps without a rule");
        UnruledAppRow* row = rowOf("xterm");
        QCOMPARE(row->minuteField()->edit()->text(), "10");

        QLineEdit* minutes = row->minuteField()->edit();
        minutes->setFocus();
        // Selecting the text first makes the typed 7 replace the 10 already there instead of being
        // added to it.
        minutes->selectAll();
        QTest::keyClicks(minutes, QStringLiteral("7"));
        QTest::keyClick(minutes, Qt::Key_Return);
        // Typed minutes alone make no rule.
        QCOMPARE(fixture->storedRules().value_or(std::vector<AppRule>{}).size(), 0U);
        QCOMPARE(row->minuteField()->edit()->text(), "7");

        // The draft of 7 minutes and the clicked action together make the rule, so 7 is stored and
        // not the 10 that applies to other apps.
        QTest::mouseClick(row->ruleControl()->segment(1), Qt::LeftButton);
        const std::vector<AppRule> expected{rule("xterm", "XTerm", Action::quit, 7)};
        QCOMPARE(fixture->storedRules(), expected);
        // The row is looked up again, but the minute field taken earlier is used once more below,
        // so the field has to survive the making of the rule.
        row = rowOf("xterm");
        QVERIFY(row != nullptr);
        // The new rule counts its minutes from now.
        QCOMPARE(row->caption(), "Own rule: asked to quit in 7 min · also on the Apps tab");
        QVERIFY(!row->undoButton()->isHidden());
        QCOMPARE(row->undoButton()->accessibleName(), "Undo rule for XTerm");
        QCOMPARE(row->ruleControl()->selected(), 1);
        // The count leaves out XTerm as soon as it has a rule, even though its row is still
        // listed.
        QCOMPARE(view->countLabel()->text(), "1 app without a rule");

        // Minutes typed now go to the rule.
        minutes->setFocus();
        minutes->selectAll();
        QTest::keyClicks(minutes, QStringLiteral("900"));
        QTest::keyClick(minutes, Qt::Key_Return);
        // The field stops at 720 minutes, which is 12 hours, so a typed 900 is stored as 720.
        QCOMPARE(fixture->storedRules()->front().minutes, 720);

        QTest::mouseClick(row->undoButton(), Qt::LeftButton);
        // After the undo an empty list is stored. That differs from no stored value at all, which
        // the earlier check allowed for with value_or().
        QCOMPARE(fixture->storedRules(), std::vector<AppRule>{});
        row = rowOf("xterm");
        QVERIFY2(row != nullptr, "an app given a rule here stays until the tab is left");
        // With the rule gone the row follows the setting for other apps again: hide after 10
        // minutes, not the 7 or 720 typed before.
        QCOMPARE(row->caption(), "Unused less than 1 min · Hidden in 10 min");
        QVERIFY(row->undoButton()->isHidden());
        QCOMPARE(row->ruleControl()->selected(), std::nullopt);
    }

    void neverRuleDimsTheMinutes() {
        fixture->workspace.launch(QStringLiteral("xterm"), QStringLiteral("XTerm"), 101);
        open();
        UnruledAppRow* row = rowOf("xterm");
        QTest::mouseClick(row->ruleControl()->segment(2), Qt::LeftButton);
        // A never rule still stores a minute value, here the draft of 5, although the caption
        // shows that it plays no part.
        QCOMPARE(fixture->storedRules(),
                 (std::vector<AppRule>{rule("xterm", "XTerm", Action::never, 5)}));
        QCOMPARE(row->caption(), "Own rule: left alone · also on the Apps tab");
        QVERIFY(!row->minuteField()->isEnabled());
        QCOMPARE(row->minuteField()->opacity(), MinuteField::dimmedOpacity);
    }

    void leavingTheTabDropsTheAppsGivenARule() {
        fixture->workspace.launch(QStringLiteral("xterm"), QStringLiteral("XTerm"), 101);
        fixture->workspace.launch(QStringLiteral("firefox-esr"), QStringLiteral("Firefox"), 102);
        open();
        QTest::mouseClick(rowOf("xterm")->ruleControl()->segment(0), Qt::LeftButton);
        QCOMPARE(view->addedHere(), std::set<std::string>{"xterm"});
        // The app with the new rule keeps its row for now, so the list does not shift under the
        // pointer while the tab is in use.
        QCOMPARE(view->list()->count(), 2);

        // Leaving the tab empties the set of apps added here; on the way back XTerm has nothing
        // left to hold its row, and only Firefox is listed.
        tabs->setCurrentIndex(1);
        QVERIFY(view->addedHere().empty());
        tabs->setCurrentIndex(0);
        QCOMPARE(view->list()->count(), 1);
        QVERIFY(rowOf("xterm") == nullptr);
        QVERIFY(rowOf("firefox-esr") != nullptr);
        QCOMPARE(view->countLabel()->text(), "1 app without a rule");
    }

    // Closing the window drops the rows of apps given a rule here; minutes typed into one and
    // not yet committed must reach the rule first.
    void minutesTypedThenWindowClosedReachTheRule() {
        fixture->workspace.launch(QStringLiteral("xterm"), QStringLiteral("XTerm"), 101);
        open();
        QTest::mouseClick(rowOf("xterm")->ruleControl()->segment(0), Qt::LeftButton);
        QLineEdit* minutes = rowOf("xterm")->minuteField()->edit();
        minutes->setFocus();
        minutes->selectAll();
        QTest::keyClicks(minutes, QStringLiteral("42"));
        // Return was not pressed, so the stored rule still has the 5 minutes it was made with.
        QCOMPARE(fixture->storedRules()->front().minutes, 5);

        // Hiding the tab widget also hides the view, which has to commit the 42 before it lets go
        // of the row. In the reverse order the typed minutes would be lost with the field.
        tabs->hide();
        QVERIFY(view->addedHere().empty());
        QCOMPARE(fixture->storedRules(),
                 (std::vector<AppRule>{rule("xterm", "XTerm", Action::hide, 42)}));
    }

    void everyAppWithARuleShowsThePlaceholder() {
        // The first rule is a pattern: com.jetbrains.* covers com.jetbrains.clion, so an app
        // counts as ruled without an exact match.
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
        // Runs the work posted to the fixture's scheduler; the check after it then keeps the event
        // loop turning until the list has caught up or the wait times out.
        fixture->scheduler.runPosted();
        QTRY_COMPARE(view->list()->count(), 1);
        QVERIFY(!view->placeholder()->isVisible());
    }

    void appThatQuitsDropsOut() {
        auto app = fixture->workspace.launch(QStringLiteral("xterm"), QStringLiteral("XTerm"), 101);
        open();
        // With a rule made here the row would normally stay until the tab is left. The app
        // quitting overrides that.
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
        // The spy is attached after open(), so the first filling of the list is not counted.
        QSignalSpy changed(&view->model(), &QAbstractItemModel::dataChanged);
        // No time has passed and nothing was activated, so the tick finds each caption as it was
        // and reports nothing.
        fixture->monitor->tick();
        QCOMPARE(changed.count(), 0);

        // The row is asked from the model, since the list need not follow the order of launching.
        const int third = view->model().indexOf("org.x.App2");
        fixture->workspace.activate(fixture->workspace.applications().at(2));
        fixture->monitor->tick();
        QCOMPARE(changed.count(), 1);
        // The first and last index of the signal are the same row, so the one report covers App 2
        // and no neighbour.
        QCOMPARE(changed.first().at(0).toModelIndex().row(), third);
        QCOMPARE(changed.first().at(1).toModelIndex().row(), third);
        QCOMPARE(rowOf("org.x.App2")->caption(), "In front · Hidden after 10 min unused");
    }

    // A tick while another tab is shown changes no row; the tab catches up when shown again.
    void aTabNotShownWaitsForItsNextShowing() {
        fixture->seedOtherApps(OtherAppsRule(Mode::hide, 10));
        fixture->workspace.launch(QStringLiteral("org.x.App0"), QStringLiteral("App 0"), 200);
        fixture->workspace.launch(QStringLiteral("org.x.App1"), QStringLiteral("App 1"), 201);
        open();
        tabs->setCurrentIndex(1);
        QSignalSpy changed(&view->model(), &QAbstractItemModel::dataChanged);
        fixture->workspace.activate(fixture->workspace.applications().at(1));
        fixture->monitor->tick();
        QCOMPARE(changed.count(), 0);
        tabs->setCurrentIndex(0);
        // The switch back alone brings the change, with no further tick, and it arrives as a
        // single report for the app activated meanwhile.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(rowOf("org.x.App1")->caption(), "In front · Hidden after 10 min unused");
    }

    // A thousand running apps get controls only for the rows in sight; minutes typed into a
    // row stay with it when it scrolls away and back.
    void onlyTheRowsInSightHaveControls() {
        fixture->seedOtherApps(OtherAppsRule(Mode::hide, 10));
        for (int i = 0; i < 1000; ++i) {
            // Numbers are padded to four digits, so sorting by name gives the same order as
            // counting and App 0000 is the first row.
            fixture->workspace.launch(QStringLiteral("org.x.App%1").arg(i, 4, 10, QChar(u'0')),
                                      QStringLiteral("App %1").arg(i, 4, 10, QChar(u'0')),
                                      1000 + i);
        }
        open();
        QCOMPARE(view->list()->count(), 1000);
        const auto controls = [this] {
            return view->list()->findChildren<UnruledAppRow*>().size();
        };
        QTRY_VERIFY2(controls() > 0, "the rows in sight have their controls");
        // The bound is loose on purpose: it depends on the row height, but is far below the 1000
        // rows listed.
        QVERIFY2(controls() < 50, qPrintable(QString::number(controls())));

        QLineEdit* minutes = rowOf("org.x.App0000")->minuteField()->edit();
        minutes->setFocus();
        minutes->selectAll();
        QTest::keyClicks(minutes, QStringLiteral("7"));
        QTest::keyClick(minutes, Qt::Key_Return);
        view->list()->setFocus();

        view->list()->scrollToBottom();
        QTRY_VERIFY(view->list()->findChildren<UnruledAppRow*>().size() < 50);
        for (UnruledAppRow* shown : view->list()->findChildren<UnruledAppRow*>()) {
            // Controls for the first row may still exist for a moment after the scroll, as long as
            // they are hidden.
            QVERIFY2(shown->app().bundleIdentifier != "org.x.App0000" || shown->isHidden(),
                     "the first row keeps no controls out of sight");
        }
        view->list()->scrollToTop();
        // A row made afresh from the setting would show 10, so the 7 proves the draft was kept
        // apart from the controls.
        QCOMPARE(rowOf("org.x.App0000")->minuteField()->edit()->text(), "7");
        QTest::mouseClick(rowOf("org.x.App0000")->ruleControl()->segment(1), Qt::LeftButton);
        QCOMPARE(fixture->storedRules(),
                 (std::vector<AppRule>{rule("org.x.App0000", "App 0000", Action::quit, 7)}));
    }

    // Tab goes down the rows in the order they are shown, each row left to right, then to the
    // button under the list; Shift+Tab goes back up. The rows' controls are made after the
    // button, and rows out of sight get theirs only when the keyboard brings them into sight.
    void tabGoesDownTheRowsThenToTheButton_data() {
        QTest::addColumn<int>("apps");
        QTest::newRow("all in sight") << 3;
        QTest::newRow("more than fit") << 30;
    }
    void tabGoesDownTheRowsThenToTheButton() {
        QFETCH(int, apps);
        fixture->seedOtherApps(OtherAppsRule(Mode::hide, 10));
        for (int i = 0; i < apps; ++i) {
            fixture->workspace.launch(QStringLiteral("org.x.App%1").arg(i, 2, 10, QChar(u'0')),
                                      QStringLiteral("App %1").arg(i, 2, 10, QChar(u'0')), 200 + i);
        }
        open();
        // Without an active window there is no focus widget, and the key presses below would have
        // nowhere to go.
        QVERIFY(QTest::qWaitForWindowActive(tabs.get()));
        // A row with a rule shows its undo button first.
        QTest::mouseClick(rowOf("org.x.App01")->ruleControl()->segment(0), Qt::LeftButton);

        const auto rowIndexOf = [this](QWidget* control) {
            // Climbs from the control through its parents to the row holding it; a control outside
            // any row gives -1.
            for (QWidget* at = control; at != nullptr; at = at->parentWidget()) {
                if (auto* row = qobject_cast<UnruledAppRow*>(at)) {
                    return view->model().indexOf(row->app().bundleIdentifier);
                }
            }
            return -1;
        };
        // The controls Tab (or Shift+Tab) reaches on the tab, each in sight when reached.
        const auto walk = [&](Qt::Key key) {
            QList<QWidget*> chain;
            // Caps the walk at 20 steps a row plus 20, so 80 steps for 3 apps and 620 for 30, and
            // a focus chain that never reaches an end cannot hang the test.
            for (int step = 0; step < 20 * apps + 20; ++step) {
                QTest::keyClick(QApplication::focusWidget(), key);
                QWidget* focused = QApplication::focusWidget();
                // The widget that ends the walk is not part of the chain. A control met a second
                // time also ends it, as the focus is then going round in a circle.
                if (focused == nullptr || focused == tabs->tabBar() ||
                    focused == view->changeRuleButton() || chain.contains(focused)) {
                    break;
                }
                const QWidget* viewport = view->list()->viewport();
                const QRect shown(focused->mapTo(viewport, QPoint(0, 0)), focused->size());
                // The whole control must lie inside the viewport. An empty list is returned
                // otherwise, which fails the comparison of rows later, with the warning naming the
                // row.
                if (!viewport->rect().contains(shown)) {
                    qWarning() << "out of sight:" << rowIndexOf(focused) << shown;
                    return QList<QWidget*>();
                }
                chain << focused;
            }
            return chain;
        };
        // Each row once, top to bottom, its controls left to right.
        const auto rowsOf = [&](const QList<QWidget*>& chain) {
            QList<int> rows;
            int previousX = -1;
            for (QWidget* control : chain) {
                const int index = rowIndexOf(control);
                const int x = control->mapTo(view, QPoint(0, 0)).x();
                // A new row adds its index, and further controls in it must lie further right. Row
                // 0 at x 10 and 60, then row 1 at 10, gives 0, 1; row 0 at 60 and then 10 gives 0,
                // -1, which can match no expected list.
                if (rows.isEmpty() || rows.back() != index) {
                    rows << index;
                } else if (x <= previousX) {
                    rows << -1;
                }
                previousX = x;
            }
            return rows;
        };
        QList<int> allRows;
        for (int i = 0; i < apps; ++i) {
            allRows << i;
        }

        tabs->tabBar()->setFocus(Qt::TabFocusReason);
        const QList<QWidget*> down = walk(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), view->changeRuleButton());
        QCOMPARE(rowsOf(down), allRows);
        // The list of rows would look the same if the undo button were skipped, so it is looked
        // for separately.
        QVERIFY2(std::any_of(down.begin(), down.end(),
                             [](QWidget* control) {
                                 auto* row = qobject_cast<UnruledAppRow*>(control->parentWidget());
                                 return row != nullptr && row->undoButton() == control &&
                                        row->app().bundleIdentifier == "org.x.App01";
                             }),
                 "the undo button is reached too");
        // Each control shows while it has the focus.
        // (Where all rows are in sight, all their controls are still there.)
        for (QWidget* control : apps <= 3 ? down : QList<QWidget*>()) {
            // Focus goes back to the tab bar first, both for a picture of the control without
            // focus and as the start for tabbing to it.
            tabs->tabBar()->setFocus(Qt::TabFocusReason);
            const QImage unfocused = control->grab().toImage();
            // Reached with the Tab key, as a person does: newer styles (Fusion since Qt 6.11)
            // draw the focus only where it came from the keyboard.
            for (int step = 0; step < 200 && !control->hasFocus(); ++step) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            QVERIFY(control->hasFocus());
            QVERIFY2(control->grab().toImage() != unfocused, control->metaObject()->className());
        }
        // The loop above may leave the focus on a row's control; the walk back up has to start
        // from the button.
        view->changeRuleButton()->setFocus(Qt::TabFocusReason);

        // Rows left behind gave theirs up.
        QTRY_VERIFY(view->list()->findChildren<UnruledAppRow*>().size() < 20);

        // And back up from the button.
        const QList<QWidget*> up = walk(Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), tabs->tabBar());
        // The walk up collects controls bottom to top and right to left. Reversed, they can be
        // held to the same order as the walk down.
        QList<QWidget*> reversed(up.rbegin(), up.rend());
        QCOMPARE(rowsOf(reversed), allRows);
    }

    // A switch to a dark or a high-contrast palette while the tab is open: the undo symbol is
    // drawn again in the new text colour, and the captions take the new colours.
    void theUndoSymbolFollowsAPaletteSwitch_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("dark") << "dark";
        QTest::newRow("high contrast") << "contrast";
    }
    void theUndoSymbolFollowsAPaletteSwitch() {
        QFETCH(QString, name);
        fixture->seedOtherApps(OtherAppsRule(Mode::hide, 10));
        fixture->workspace.launch(QStringLiteral("xterm"), QStringLiteral("XTerm"), 101);
        fixture->workspace.launch(QStringLiteral("firefox-esr"), QStringLiteral("Firefox"), 102);
        open();
        QTest::mouseClick(rowOf("xterm")->ruleControl()->segment(0), Qt::LeftButton);
        UnruledAppRow* own = rowOf("xterm");
        UnruledAppRow* other = rowOf("firefox-esr");
        QToolButton* undo = own->undoButton();
        // Taken before the switch, as the button's palette gives the new colour afterwards.
        const QColor lightText = undo->palette().color(QPalette::WindowText);
        QVERIFY(distance(inkOf(undo->icon().pixmap(24, 24).toImage()), lightText) < 0.1);

        tabs->setPalette(namedPalette(name));
        const QPalette switched = undo->palette();
        const QColor text = switched.color(QPalette::WindowText);
        // Confirms that the palette set on the tab widget has reached the button, so the ink below
        // is compared with the right colour.
        QCOMPARE(text, namedPalette(name).color(QPalette::WindowText));
        const QColor ink = inkOf(undo->icon().pixmap(24, 24).toImage());
        QVERIFY2(distance(ink, text) < 0.1, qPrintable(ink.name() + " beside text " + text.name()));
        // The ink must also be far from the old text colour, so a symbol left undrawn since the
        // switch cannot pass.
        QVERIFY(distance(ink, lightText) > 1);

        const auto captionColour = [](UnruledAppRow* row) {
            return row->captionLabel()->palette().color(QPalette::WindowText);
        };
        QCOMPARE(captionColour(own), switched.color(QPalette::Highlight));
        // Drawn so, too: nearer the accent than the text colour.
        const QColor drawn = textOf(own->captionLabel());
        // Only the nearer of two colours is asked for, because smoothed letter edges blend with
        // the background and rarely match a colour exactly.
        QVERIFY2(distance(drawn, switched.color(QPalette::Highlight)) < distance(drawn, text),
                 qPrintable(drawn.name()));
        // The caption without a rule stays dimmed: between the new text and the background.
        const QColor dimmed = captionColour(other);
        // Two bounds: clearly away from the full text colour, yet closer to it than the background
        // is, so the caption is dimmed but not invisible.
        QVERIFY2(distance(dimmed, text) > 0.3 &&
                     distance(dimmed, text) < distance(switched.color(QPalette::Window), text),
                 qPrintable(dimmed.name()));

        // A row given a rule after the switch gets its symbol in the colours of the switch too.
        QTest::mouseClick(other->ruleControl()->segment(1), Qt::LeftButton);
        QVERIFY(distance(inkOf(rowOf("firefox-esr")->undoButton()->icon().pixmap(24, 24).toImage()),
                         text) < 0.1);
        QCOMPARE(captionColour(rowOf("firefox-esr")), switched.color(QPalette::Highlight));
    }

    void buttonOpensTheAppsTab() {
        open();
        // The access key goes on the first letter; the words shown stay the same.
        QCOMPARE(view->changeRuleButton()->text(), "&Change Rule for Other Apps…");
        QTest::mouseClick(view->changeRuleButton(), Qt::LeftButton);
        // The click is checked through the stored tab name, since the tab widget built here has no
        // Apps tab to switch to.
        QCOMPARE(fixture->storedValue(QStringLiteral("settingsTab")).toString(), "apps");
    }
};

// Supplies main() with a QApplication and runs the test slots. The class is declared in a source
// file, so its moc output has to be included below it.
QTEST_MAIN(UnruledAppsViewTest)
#include "test_UnruledAppsView.moc"
