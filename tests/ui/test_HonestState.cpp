// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppFixture.h"
#include "ShownText.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <core/OtherAppsRuleStoredForm.h>
#include <ui/menu/MenuContent.h>
#include <ui/running/UnruledAppsView.h>
#include <ui/settings/SettingsView.h>
#include <ui/settings/SettingsWindow.h>
#include <ui/widgets/EmptyContentPlaceholder.h>

using namespace lullwick;

// Runs the whole app on a fixture whose workspace reports how much of the desktop can be seen, and
// compares what the user is told about it. A test seeds the defaults and usually the sight before
// start, then reads the menu's first entry, the notice in the settings window and the placeholder
// of the Running tab. Some tests change the sight or the tray while the app runs and expect the
// texts to follow. This declaration lets the sight travel in a QVariant, as the columns of the
// data table need.
Q_DECLARE_METATYPE(lullwick::WorkspaceSight)

namespace {

// No menu is really opened, so aboutToShow is emitted by hand to have the entries brought up to
// date. The status is the first entry, which must exist.
QString statusLine(AppFixture& f) {
    emit f.app->menu().aboutToShow();
    return f.app->menu().actions().value(0)->text();
}

// Events are handled once so that the window is shown and laid out before anything is read. The
// view belongs to the app, so the reference must not be used after the fixture is replaced.
SettingsView& openView(AppFixture& f) {
    f.app->showSettings();
    QCoreApplication::processEvents();
    return f.app->settingsWindow()->view();
}

// The enum's value serves as the tab's index, so the order of SettingsTab and the order of the
// pages must agree. Null if the page holds no such view.
UnruledAppsView* runningTab(SettingsView& view) {
    return view.tabs()
        ->widget(static_cast<int>(SettingsTab::running))
        ->findChild<UnruledAppsView*>();
}

QString noticeText(SettingsView& view) {
    return view.sightNotice()->findChild<QLabel*>(QStringLiteral("sightNoticeText"))->text();
}

// findChild also returns hidden widgets, so finding the button does not mean that it is offered;
// callers check isVisible.
QPushButton* fixButton(SettingsView& view) {
    return view.sightNotice()->findChild<QPushButton*>(QStringLiteral("fixSight"));
}

} // namespace

// Where Lullwick cannot see every app, nothing may claim that all is well: the menu, the
// Running tab and the settings window say what is missing and what would fix it.
class HonestStateTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<AppFixture> f_;

    // Called before start, so that the app finds the rule when it reads its defaults. With this
    // rule and full sight the menu says "Tidying all idle apps", which is just the claim that a
    // limited sight must replace.
    static void seedHideAll(AppFixture& f) {
        f.defaults.seed(QStringLiteral("otherApps"),
                        QByteArray::fromStdString(StoredForm<OtherAppsRule>::encode(
                            OtherAppsRule(OtherAppsRule::Mode::hide, 5))));
    }

private slots:
    void init() { f_ = std::make_unique<AppFixture>(); }
    void cleanup() { f_.reset(); }

    // The status and the Running title must match exactly, while the notice only has to contain
    // its fragment. An empty fix means that no button may be shown. Full sight is no row here, as
    // it has a test of its own.
    void eachSightIsSaidEverywhere_data() {
        QTest::addColumn<WorkspaceSight>("sight");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("runningTitle");
        QTest::addColumn<QString>("noticeMentions");
        QTest::addColumn<QString>("fix");
        QTest::newRow("older apps only")
            << WorkspaceSight::olderAppsOnly << "Only older (X11) apps are seen"
            << "Only Older Apps Are Seen"
            << "log in to an X11 session"
            << "";
        QTest::newRow("unsupported desktop")
            << WorkspaceSight::unsupportedDesktop << "No apps can be seen on this desktop"
            << "No Apps Can Be Seen"
            << "tidies nothing"
            << "";
        QTest::newRow("not permitted")
            << WorkspaceSight::notPermitted << "KDE has not let Lullwick see apps"
            << "No Apps Can Be Seen"
            << "app.lullwick.Lullwick.desktop"
            << "";
        QTest::newRow("extension missing")
            << WorkspaceSight::extensionMissing << "GNOME extension missing: no apps seen"
            << "No Apps Can Be Seen"
            << "at the next login"
            << "";
        // The only row with a button, and so the only one that tries the click.
        QTest::newRow("extension disabled")
            << WorkspaceSight::extensionDisabled << "GNOME extension off: no apps seen"
            << "No Apps Can Be Seen"
            << "at the next login"
            << "Switch On Extension";
        QTest::newRow("extension out of date")
            << WorkspaceSight::extensionOutOfDate
            << "GNOME extension refused (out of date): no apps seen"
            << "No Apps Can Be Seen"
            << "Update Lullwick"
            << "";
        QTest::newRow("extension failed")
            << WorkspaceSight::extensionFailed << "GNOME extension refused (error): no apps seen"
            << "No Apps Can Be Seen"
            << "Update Lullwick"
            << "";
        QTest::newRow("lost") << WorkspaceSight::lost << "Lost the desktop: no apps seen"
                              << "No Apps Can Be Seen"
                              << "start it again"
                              << "";
    }
    void eachSightIsSaidEverywhere() {
        QFETCH(WorkspaceSight, sight);
        QFETCH(QString, status);
        QFETCH(QString, runningTitle);
        QFETCH(QString, noticeMentions);
        QFETCH(QString, fix);
        seedHideAll(*f_);
        // Set before start, so the very first status must already be the right one, without a
        // change to trigger it.
        f_->workspace.setSight(sight);
        f_->start();
        QCOMPARE(statusLine(*f_), status);

        SettingsView& view = openView(*f_);
        QVERIFY(view.sightNotice()->isVisible());
        QVERIFY2(noticeText(view).contains(noticeMentions), qPrintable(noticeText(view)));
        // The button has to be visible exactly when the row names a label; a button that can do
        // nothing counts as a failure.
        QCOMPARE(fixButton(view)->isVisible(), !fix.isEmpty());
        if (!fix.isEmpty()) {
            QCOMPARE(shownText(fixButton(view)->text()), fix);
            QTest::mouseClick(fixButton(view), Qt::LeftButton);
            // One click must bring exactly one request to the workspace.
            QCOMPARE(f_->workspace.fixes, 1);
        }

        // Widgets on a page that is not current count as not visible, so the tab has to be chosen
        // before the placeholder is checked.
        view.tabs()->setCurrentIndex(static_cast<int>(SettingsTab::running));
        UnruledAppsView* running = runningTab(view);
        QVERIFY(running);
        QVERIFY(running->placeholder()->isVisible());
        QCOMPARE(running->placeholder()->title(), runningTitle);
        QVERIFY(!running->placeholder()->description().isEmpty());
    }

    void seeingEveryAppShowsNoNotice() {
        seedHideAll(*f_);
        f_->start();
        QCOMPARE(statusLine(*f_), QStringLiteral("Tidying all idle apps"));
        SettingsView& view = openView(*f_);
        QVERIFY(!view.sightNotice()->isVisible());
        view.tabs()->setCurrentIndex(static_cast<int>(SettingsTab::running));
        // This test launches no app, so none lacks a rule and the placeholder may say so. The same
        // title under a limited sight would be a false claim.
        QCOMPARE(runningTab(view)->placeholder()->title(),
                 QStringLiteral("Every Running App Has a Rule"));
    }

    // Being off, paused or unable to read the rules is still said first: each is true and
    // says why nothing happens.
    void offStillComesFirst() {
        f_->defaults.seed(QStringLiteral("enabled"), false);
        // Both reasons for doing nothing hold at once here, which makes the order of precedence
        // visible.
        f_->workspace.setSight(WorkspaceSight::unsupportedDesktop);
        f_->start();
        QCOMPARE(statusLine(*f_), QStringLiteral("Lullwick is off"));
    }

    void aChangeOfSightShowsAtOnce() {
        seedHideAll(*f_);
        f_->start();
        SettingsView& view = openView(*f_);
        view.tabs()->setCurrentIndex(static_cast<int>(SettingsTab::running));
        f_->workspace.setSight(WorkspaceSight::extensionDisabled);
        // The action is read directly instead of through statusLine: without aboutToShow the text
        // must change by itself, as it would in a menu already open.
        QTRY_COMPARE(f_->app->menu().actions().value(0)->text(),
                     QStringLiteral("GNOME extension off: no apps seen"));
        // Not polled for: once the menu has changed, the notice and the Running tab must have
        // changed as well.
        QVERIFY(view.sightNotice()->isVisible());
        QCOMPARE(runningTab(view)->placeholder()->title(), QStringLiteral("No Apps Can Be Seen"));
        // The way back is tried too, so that a notice does not stay once every app can be seen.
        f_->workspace.setSight(WorkspaceSight::complete);
        QTRY_COMPARE(f_->app->menu().actions().value(0)->text(),
                     QStringLiteral("Tidying all idle apps"));
        QVERIFY(!view.sightNotice()->isVisible());
        QCOMPARE(runningTab(view)->placeholder()->title(),
                 QStringLiteral("Every Running App Has a Rule"));
    }

    void onGnomeTheNoTrayNoticeNamesTheExtensionThatGivesATray() {
        for (const char* desktop : {"ubuntu:GNOME", "KDE"}) {
            const QByteArray previous = qgetenv("XDG_CURRENT_DESKTOP");
            qputenv("XDG_CURRENT_DESKTOP", desktop);
            // The old app is destroyed before the next is made; assigning alone would have both
            // alive for a moment. The variable is already set by then, so the new app sees it from
            // its first step.
            f_.reset();
            f_ = std::make_unique<AppFixture>();
            f_->start();
            f_->app->showNoTrayNotice();
            QCoreApplication::processEvents();
            auto* notice =
                f_->app->settingsWindow()->findChild<QLabel*>(QStringLiteral("trayNotice"));
            // Put back before the checks, because a failing one returns from the test at once and
            // would leave the variable changed for later tests.
            qputenv("XDG_CURRENT_DESKTOP", previous);
            QVERIFY(notice && notice->isVisible());
            // "ubuntu:GNOME" is a list that contains GNOME, so its notice must name AppIndicator;
            // for "KDE" the notice must not.
            QCOMPARE(notice->text().contains(QStringLiteral("AppIndicator")),
                     QByteArray(desktop).contains("GNOME"));
            QVERIFY(notice->text().startsWith(QStringLiteral("This desktop shows no tray icons")));
        }
    }

    void aTrayThatComesLateTakesTheNoticeAway() {
        f_->start();
        f_->app->showNoTrayNotice();
        QCoreApplication::processEvents();
        SettingsWindow* window = f_->app->settingsWindow();
        auto* notice = window->findChild<QLabel*>(QStringLiteral("trayNotice"));
        QVERIFY(notice && notice->isVisible());
        f_->app->showTrayItem();
        // No events are handled in between, so showTrayItem itself has to hide the notice.
        QVERIFY(!notice->isVisible());
        QVERIFY(f_->app->trayIcon() != nullptr);
    }
};

QTEST_MAIN(HonestStateTest)
#include "test_HonestState.moc"
