// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppFixture.h"
#include "monitor/engine/Preferences.h"

#include <QAbstractButton>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <core/AppRuleStoredForm.h>
#include <ui/settings/SettingsView.h>
#include <ui/settings/SettingsWindow.h>
#include <ui/welcome/WelcomeWindow.h>
#include <ui/widgets/SegmentedControl.h>

using namespace lullwick;

class WelcomeTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<AppFixture> f_;

    // A start with no settings yet, whose installed apps give two Never rules.
    void startFirstRun() {
        f_->defaults.setObject(QStringLiteral("defaultRulesAdded"), QVariant());
        f_->start();
        f_->app->preferences().setRules(
            {AppRule("org.gnome.Nautilus", "Files", AppRule::Action::never, 5),
             AppRule("xterm", "XTerm", AppRule::Action::never, 5)});
        f_->app->welcomeIfFirstRun();
    }

private slots:
    void init() { f_ = std::make_unique<AppFixture>(); }
    void cleanup() { f_.reset(); }

    // The first run says what Lullwick does and that it leaves other apps alone for now; the
    // one choice there sets the rule for other apps, and the text follows it.
    void aFirstRunExplainsItselfAndAsksForTheRuleForOtherApps() {
        startFirstRun();
        WelcomeWindow* welcome = f_->app->welcomeWindow();
        QVERIFY(welcome != nullptr);
        QVERIFY(welcome->isVisible());
        QCOMPARE(welcome->nowText(),
                 QStringLiteral("For now it leaves other apps alone: nothing is tidied until you "
                                "choose below. 2 apps set to Never, such as file managers and "
                                "terminals, are kept out of it."));
        QCOMPARE(welcome->otherAppsChoice()->selected(), std::optional<int>(0));
        welcome->otherAppsChoice()->segment(2)->click();
        QCOMPARE(f_->app->preferences().otherApps().mode, OtherAppsRule::Mode::hide);
        QVERIFY(welcome->nowText().startsWith(QStringLiteral("Other apps are hidden after 5 min")));
        // A change made elsewhere shows here too.
        OtherAppsRule quit(OtherAppsRule::Mode::quit, 30);
        f_->app->preferences().setOtherApps(quit);
        QCOMPARE(welcome->otherAppsChoice()->selected(), std::optional<int>(3));
        QVERIFY(welcome->nowText().startsWith(
            QStringLiteral("Other apps are asked to quit after 30 min unused")));
        // The Apps tab is one click away; the welcome goes.
        welcome->findChild<QPushButton*>(QStringLiteral("welcomeOpenRules"))->click();
        QCoreApplication::processEvents();
        QVERIFY(f_->app->welcomeWindow() == nullptr);
        QVERIFY(f_->app->settingsWindow() != nullptr);
        QCOMPARE(f_->app->settingsWindow()->view().selectedTab(), SettingsTab::apps);
        // What the welcome loaded is handed back, fonts too, while the settings window is open;
        // it draws the same after.
        const QImage drawn = f_->app->settingsWindow()->grab().toImage();
        QCoreApplication::processEvents();
        QCOMPARE(f_->app->settingsWindow()->grab().toImage(), drawn);
    }

    void theWelcomeComesOnceAndNotToAnEarlierUser() {
        startFirstRun();
        QVERIFY(f_->app->welcomeWindow() != nullptr);
        f_->app->welcomeWindow()->findChild<QPushButton*>(QStringLiteral("welcomeDone"))->click();
        QCoreApplication::processEvents();
        QVERIFY(f_->app->welcomeWindow() == nullptr);
        f_->app->welcomeIfFirstRun();
        QVERIFY(f_->app->welcomeWindow() == nullptr);
        // The next start is no first run, even had the rules never been saved.
        f_->defaults.setObject(QStringLiteral("defaultRulesAdded"), QVariant());
        f_->start();
        f_->app->welcomeIfFirstRun();
        QVERIFY(f_->app->welcomeWindow() == nullptr);
        // One who used Lullwick before this window existed does not get it either.
        AppFixture earlier;
        earlier.start();
        earlier.app->welcomeIfFirstRun();
        QVERIFY(earlier.app->welcomeWindow() == nullptr);
        QVERIFY(!earlier.defaults.contains(QStringLiteral("welcomeShown")));
    }
};

QTEST_MAIN(WelcomeTest)
#include "test_Welcome.moc"
