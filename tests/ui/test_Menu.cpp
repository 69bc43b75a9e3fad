// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppFixture.h"
#include "ShownText.h"
#include "monitor/engine/AppMonitor.h"
#include "monitor/engine/Preferences.h"
#include "monitor/testing/InMemoryMemoryPressure.h"

#include <QImage>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <core/AppRuleStoredForm.h>
#include <core/OtherAppsRuleStoredForm.h>
#include <ui/menu/MenuBarImage.h>
#include <ui/menu/MenuContent.h>
#include <ui/settings/SettingsView.h>
#include <ui/settings/SettingsWindow.h>

using namespace lullwick;

using Seed = std::function<void(AppFixture&)>;
Q_DECLARE_METATYPE(Seed)

namespace {

QStringList texts(const QMenu& menu) {
    QStringList out;
    // Only what shows; separators next to hidden items are left to the menu to fold.
    for (const QAction* action : menu.actions()) {
        if (!action->isVisible()) {
            continue;
        }
        // Separators become "-", so one list comparison covers the grouping as well as the wording
        // and order.
        out << (action->isSeparator() ? QStringLiteral("-") : shownText(action->text()));
    }
    return out;
}

// Hidden items are passed over, since the menu keeps items that do not apply at the moment. Gives
// null when no visible item has the text, and most callers use the result unchecked, so a wrong
// text crashes the test instead of failing it.
QAction* item(const QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
        if (action->isVisible() && shownText(action->text()) == text) {
            return action;
        }
    }
    return nullptr;
}

// Icons cannot be compared directly, so both sides are drawn at one size and compared by pixels.
QImage picture(const QIcon& icon) {
    return icon.pixmap(QSize(22, 22)).toImage();
}

// Writes both rule settings in their encoded form, as the app would find them from an earlier run.
// It has to come before start() for the app to read them at launch.
void seedRules(AppFixture& f, std::vector<AppRule> rules, OtherAppsRule other) {
    f.defaults.seed(QStringLiteral("rules"),
                    QByteArray::fromStdString(StoredForm<std::vector<AppRule>>::encode(rules)));
    f.defaults.seed(QStringLiteral("otherApps"),
                    QByteArray::fromStdString(StoredForm<OtherAppsRule>::encode(other)));
}

// The menu's items are rebuilt on the next turn of the event loop after a change.
void settle() {
    QCoreApplication::processEvents();
}

} // namespace

class MenuTest : public QObject {
    Q_OBJECT
private:
    // Made new for each test and each data row, so no settings, clock or window carry over from
    // one to the next.
    std::unique_ptr<AppFixture> f_;
    // Goes through the running app on each call, so start() has to come first.
    QMenu& menu() { return f_->app->menu(); }

private slots:
    // The expected texts hold times and sizes in US English form, such as "1.5 GB", so the default
    // locale is fixed instead of taken from the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init() { f_ = std::make_unique<AppFixture>(); }
    void cleanup() { f_.reset(); }

    void showsEachState_data() {
        QTest::addColumn<Seed>("seed");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QString>("pauseItem");
        QTest::addColumn<bool>("pauseEnabled");
        QTest::addColumn<bool>("toggleEnabled");
        QTest::addColumn<bool>("toggleChecked");
        const QString icon = MenuBarImages::resourcePath(MenuBarImage::icon);
        const QString off = MenuBarImages::resourcePath(MenuBarImage::off);
        const QString paused = MenuBarImages::resourcePath(MenuBarImage::paused);
        const QString update = MenuBarImages::resourcePath(MenuBarImage::updatePending);
        const QString lullwick = QStringLiteral("Lullwick");
        const QString pause = QStringLiteral("Pause");
        const QString resume = QStringLiteral("Resume Now");
        // The fixture's clock starts at 1,750,000,000, which is 15:06:40 UTC, so a pause of 3600
        // seconds ends at 16:06:40. The short format leaves out the seconds.
        const QString pauseEnd = QLocale().toString(QTime(16, 6, 40), QLocale::ShortFormat);

        QTest::newRow("on") << Seed([](AppFixture&) {}) << "No apps to tidy yet" << icon << lullwick
                            << pause << true << true << true;
        // While off, there is nothing to pause, so Pause is greyed, but the switch itself stays
        // usable to turn Lullwick on again.
        QTest::newRow("off") << Seed([](AppFixture& f) {
            f.defaults.seed(QStringLiteral("enabled"), false);
        }) << "Lullwick is off"
                             << off << lullwick << pause << false << true << false;
        QTest::newRow("paused") << Seed([](AppFixture& f) {
            f.seedDate(QStringLiteral("pausedUntil"), f.clock.now() + 3600);
        }) << QStringLiteral("Paused until ") + pauseEnd
                                << paused << lullwick << resume << true << true << true;
        // An end 60 seconds in the past is still stored at launch and must count as no pause at
        // all.
        QTest::newRow("pause run out") << Seed([](AppFixture& f) {
            f.seedDate(QStringLiteral("pausedUntil"), f.clock.now() - 60);
        }) << "No apps to tidy yet" << icon
                                       << lullwick << pause << true << true << true;
        // Off wins over paused in the status line and the picture, yet the pause is still there
        // and can be ended, so Resume Now is shown and enabled.
        QTest::newRow("off while paused") << Seed([](AppFixture& f) {
            f.defaults.seed(QStringLiteral("enabled"), false);
            f.seedDate(QStringLiteral("pausedUntil"), f.clock.now() + 3600);
        }) << "Lullwick is off" << off << lullwick
                                          << resume << true << true << false;
        // A plain string stands where encoded rules belong. The switch is greyed but stays
        // checked, because the enabled setting itself was not touched.
        QTest::newRow("unreadable rules") << Seed([](AppFixture& f) {
            f.defaults.seed(QStringLiteral("rules"), QStringLiteral("not data"));
        }) << "Saved rules could not be read"
                                          << off << lullwick << pause << false << false << true;
        // Only the picture and the tooltip's first line give way to the update; the status still
        // says that Lullwick is off.
        QTest::newRow("update pending hides the rest")
            << Seed([](AppFixture& f) { f.defaults.seed(QStringLiteral("enabled"), false); })
            << "Lullwick is off" << update << "Lullwick, update available" << pause << false << true
            << false;
    }
    void showsEachState() {
        QFETCH(Seed, seed);
        QFETCH(QString, status);
        QFETCH(QString, image);
        QFETCH(QString, tooltip);
        QFETCH(QString, pauseItem);
        QFETCH(bool, pauseEnabled);
        QFETCH(bool, toggleEnabled);
        QFETCH(bool, toggleChecked);
        seed(*f_);
        f_->app.reset();
        f_->start();
        // The tooltip column doubles as the mark of the update row: any text other than the bare
        // name means an update is announced before the menu is looked at.
        if (tooltip != QStringLiteral("Lullwick")) {
            f_->app->updater().willHandleShowingUpdate(false);
            settle();
        }
        // The menu is never really opened here; sending the signal by hand makes it bring itself
        // up to date as if it were.
        emit menu().aboutToShow();

        const QStringList items = texts(menu());
        QCOMPARE(items.value(0), status);
        // The status line is there to be read, not clicked.
        QVERIFY(!menu().actions().value(0)->isEnabled());
        const QString updateItem = tooltip == QStringLiteral("Lullwick")
                                       ? QStringLiteral("Check for Updates…")
                                       : QStringLiteral("Update Available…");
        // The full layout when no extra line shows. Other tests rely on these positions: 3 is the
        // pause item and 9 the update item. Each extra line under the status moves the later ones
        // down by one.
        QCOMPARE(items, (QStringList{status, "-", "Tidy Idle Apps", pauseItem, "-", "Apps…",
                                     "Running Apps…", "Log…", "-", updateItem, "About Lullwick",
                                     "Settings…", "Quit Lullwick"}));
        QCOMPARE(item(menu(), pauseItem)->isEnabled(), pauseEnabled);
        QAction* toggle = item(menu(), QStringLiteral("Tidy Idle Apps"));
        QVERIFY(toggle->isCheckable());
        QCOMPARE(toggle->isEnabled(), toggleEnabled);
        QCOMPARE(toggle->isChecked(), toggleChecked);
        // Only Pause has a submenu of lengths to check; Resume Now acts directly.
        if (pauseItem == QStringLiteral("Pause")) {
            QStringList lengths = texts(*item(menu(), pauseItem)->menu());
            QCOMPARE(lengths, (QStringList{"15 Minutes", "1 Hour", "3 Hours", "Until Tomorrow"}));
        }
        QCOMPARE(item(menu(), QStringLiteral("Settings…"))->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+,")));
        QCOMPARE(item(menu(), QStringLiteral("Quit Lullwick"))->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+Q")));

        QSystemTrayIcon& tray = *f_->app->trayIcon();
        // The tooltip says what the menu's first line says, paused or not.
        QCOMPARE(tray.toolTip(), tooltip + QLatin1Char('\n') + status);
        QCOMPARE(picture(tray.icon()), picture(QIcon(image)));
    }

    void freedMemoryItemCountsApps_data() {
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<qint64>("apps");
        QTest::addColumn<QString>("text");
        // An empty text stands for no item. Bytes alone do not bring up the line; it takes at
        // least one app that was counted.
        QTest::newRow("no apps, some bytes") << quint64(5000000) << qint64(0) << QString();
        // 1,610,612,736 bytes is 1.5 × 1024³, so the size is counted in steps of 1024.
        QTest::newRow("two apps") << quint64(1610612736) << qint64(2)
                                  << QStringLiteral("1.5 GB memory freed by quitting apps");
        QTest::newRow("apps without bytes")
            << quint64(0) << qint64(1) << QStringLiteral("Zero KB memory freed by quitting apps");
    }
    void freedMemoryItemCountsApps() {
        QFETCH(quint64, bytes);
        QFETCH(qint64, apps);
        QFETCH(QString, text);
        f_->seedFreed(bytes, apps);
        f_->start();
        emit menu().aboutToShow();
        const QStringList items = texts(menu());
        if (text.isEmpty()) {
            // With no line for freed memory, the separator follows the status directly.
            QCOMPARE(items.value(1), QStringLiteral("-"));
            return;
        }
        QCOMPARE(items.value(1), text);
        // Choosing the line opens the settings window on the log, and that tab is stored as the
        // one shown last.
        item(menu(), text)->trigger();
        settle();
        QCOMPARE(f_->defaults.object(QStringLiteral("settingsTab")),
                 QVariant(QStringLiteral("log")));
        QVERIFY(f_->app->settingsWindow() != nullptr);
    }

    void statusCountsTidyingRules_data() {
        // The enums travel as plain ints, which Qt's test columns take without further
        // declaration, and are cast back in the test.
        QTest::addColumn<QList<int>>("actions");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("status");
        using A = AppRule::Action;
        using M = OtherAppsRule::Mode;
        QTest::newRow("none, left alone")
            << QList<int>{} << int(M::leaveAlone) << "No apps to tidy yet";
        // A never rule protects an app instead of tidying it, so it does not count, however many
        // there are.
        QTest::newRow("only never rules") << QList<int>{int(A::never), int(A::never)}
                                          << int(M::leaveAlone) << "No apps to tidy yet";
        QTest::newRow("one") << QList<int>{int(A::hide), int(A::never)} << int(M::leaveAlone)
                             << "Tidying 1 app";
        QTest::newRow("three") << QList<int>{int(A::hide), int(A::quit), int(A::hide)}
                               << int(M::leaveAlone) << "Tidying 3 apps";
        QTest::newRow("preview, none")
            << QList<int>{int(A::never)} << int(M::preview) << "Previewing other apps";
        // With preview on, the rules that tidy are still counted, and the other apps are mentioned
        // after them.
        QTest::newRow("preview, one")
            << QList<int>{int(A::quit)} << int(M::preview) << "Tidying 1 · previewing others";
        QTest::newRow("preview, two") << QList<int>{int(A::hide), int(A::quit)} << int(M::preview)
                                      << "Tidying 2 · previewing others";
        QTest::newRow("hide all") << QList<int>{} << int(M::hide) << "Tidying all idle apps";
        // Once all other apps are tidied too, a count would mislead, so the one hide rule here is
        // not mentioned.
        QTest::newRow("quit all") << QList<int>{int(A::hide)} << int(M::quit)
                                  << "Tidying all idle apps";
    }
    void statusCountsTidyingRules() {
        QFETCH(QList<int>, actions);
        QFETCH(int, mode);
        QFETCH(QString, status);
        std::vector<AppRule> rules;
        for (int i = 0; i < actions.size(); ++i) {
            // The index gives each rule its own identifier, app.0, app.1 and so on, so no two
            // rules are for the same app.
            rules.push_back(AppRule("app." + std::to_string(i), "App " + std::to_string(i),
                                    static_cast<AppRule::Action>(actions[i]), 10));
        }
        seedRules(*f_, rules, OtherAppsRule(static_cast<OtherAppsRule::Mode>(mode), 5));
        f_->start();
        // Had the seeded rules failed to decode, the status would speak of that instead, so this
        // tells a bad seed from a wrong count.
        QVERIFY(!f_->app->preferences().hasUnreadableRules());
        emit menu().aboutToShow();
        QCOMPARE(texts(menu()).value(0), status);
    }

    void pauseChoicesStoreTheComputedEnd_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<double>("end");
        const double now = 1'750'000'010; // ten seconds after the monitor's tick
        // Counted from the moment of the click: 1,750,000,010 + 900 = 1,750,000,910, not the
        // 1,750,000,900 that the last tick would give.
        QTest::newRow("15 minutes") << "15 Minutes" << now + 900;
        QTest::newRow("1 hour") << "1 Hour" << now + 3600;
        QTest::newRow("3 hours") << "3 Hours" << now + 10800;
        // 2025-06-16 00:00:00 UTC.
        QTest::newRow("until tomorrow") << "Until Tomorrow" << 1'750'032'000.0;
    }
    void pauseChoicesStoreTheComputedEnd() {
        QFETCH(QString, title);
        QFETCH(double, end);
        f_->start();
        // Moves the clock without running the scheduler, so the monitor's last tick lies ten
        // seconds behind when the choice is made.
        f_->clock.advance(10);
        emit menu().aboutToShow();
        QAction* choice = item(*item(menu(), QStringLiteral("Pause"))->menu(), title);
        QVERIFY(choice);
        choice->trigger();
        settle();
        QCOMPARE(f_->app->preferences().pausedUntil(),
                 std::optional(Instant::fromUnixSeconds(end)));
        // The setting is stored as a date and time, so it is converted back to check that the same
        // instant was written and not just kept in memory.
        QCOMPARE(
            instantFromDateTime(f_->defaults.object(QStringLiteral("pausedUntil")).toDateTime()),
            std::optional(Instant::fromUnixSeconds(end)));
        // The monitor's last tick still says the pause is in force.
        QCOMPARE(texts(menu()).value(3), QStringLiteral("Resume Now"));
        QCOMPARE(picture(f_->app->trayIcon()->icon()),
                 picture(QIcon(MenuBarImages::resourcePath(MenuBarImage::paused))));
    }

    // The 15-second tick must not take the highlight from under the pointer, nor close the
    // pause submenu the user has open.
    void theOpenMenuIsUpdatedInPlace() {
        f_->start();
        QMenu& shown = menu();
        shown.popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        // Compared by pointer later on, so replacing an item with an identical new one would fail
        // as well.
        const QList<QAction*> before = shown.actions();
        QAction* pause = item(shown, QStringLiteral("Pause"));
        shown.setActiveAction(pause);
        f_->app->preferences().setEnabled(false);
        // Brings on one tick while the menu is open, on top of the change of the switch.
        f_->scheduler.advance(15);
        settle();
        QCOMPARE(shown.actions(), before);
        QCOMPARE(shown.activeAction(), pause);
        QCOMPARE(texts(shown).value(0), QStringLiteral("Lullwick is off"));
        QVERIFY(!pause->isEnabled());
        f_->app->preferences().setEnabled(true);
        f_->app->preferences().setPausedUntil(f_->clock.now() + 900);
        f_->scheduler.advance(15);
        settle();
        // Pause and Resume Now are two separate items that are both in the list from the start; a
        // pause only swaps which one is visible.
        QCOMPARE(shown.actions(), before);
        QVERIFY(!pause->isVisible());
        QVERIFY(item(shown, QStringLiteral("Resume Now")) != nullptr);
        shown.hide();
    }

    // The status line says that memory is short and what Lullwick did; the last action and the
    // freed total say it of the app.
    void saysMemoryIsShortAndWhatLullwickDid() {
        InMemoryMemoryPressure pressure;
        // 50 of 1000 counts as a shortage, which is checked below before the texts are; the later
        // reading of 500 of 1000 ends it.
        pressure.setReading({std::nullopt, MemoryAvailability{50, 1000}});
        f_->memory = &pressure;
        seedRules(*f_, {AppRule("org.x.Editor", "Editor", AppRule::Action::quit, 60)},
                  OtherAppsRule(OtherAppsRule::Mode::leaveAlone, 5));
        auto editor =
            f_->workspace.launch(QStringLiteral("org.x.Editor"), QStringLiteral("Editor"), 7001);
        f_->workspace.setMemoryFootprint(7001, 512ull * 1024 * 1024);
        f_->start();
        // Short, but the switch is off: the line is the usual one.
        QCOMPARE(f_->app->monitor().memoryState(), MemoryState::shortage);
        emit menu().aboutToShow();
        QCOMPARE(texts(menu()).value(0), QStringLiteral("Tidying 1 app"));

        f_->app->preferences().setQuitsSoonerWhenMemoryIsShort(true);
        settle();
        QCOMPARE(texts(menu()).value(0),
                 QStringLiteral("Memory is short · quitting idle apps sooner"));
        // The tooltip too, before any tick.
        QCOMPARE(f_->app->trayIcon()->toolTip(),
                 QStringLiteral("Lullwick\nMemory is short · quitting idle apps sooner"));
        // Long enough for the editor to be asked to quit once. The app has not ended yet, so no
        // memory counts as freed so far.
        f_->scheduler.advance(300);
        settle();
        QCOMPARE(editor->terminateRequests(), 1);
        QCOMPARE(texts(menu()).value(0),
                 QStringLiteral("Memory is short · asked 1 idle app to quit"));
        QCOMPARE(texts(menu()).value(1), QStringLiteral("Memory is short: asked Editor to quit"));
        // Only now that the app has really gone does its footprint count: 512 × 1024 × 1024 bytes
        // shows as 512 MB, one line below the last action.
        f_->workspace.end(editor);
        settle();
        QCOMPARE(texts(menu()).value(2), QStringLiteral("512 MB memory freed by quitting apps"));

        pressure.setReading({std::nullopt, MemoryAvailability{500, 1000}});
        f_->scheduler.advance(15);
        settle();
        QCOMPARE(texts(menu()).value(0), QStringLiteral("Tidying 1 app"));
        // The app was given a pointer to the local pressure object, which goes when this function
        // returns, before cleanup() runs. The app has to go first.
        f_->app.reset();
    }

    void statusCountsMemoryQuits_data() {
        QTest::addColumn<int>("quits");
        QTest::addColumn<QString>("status");
        // Zero is a shortage in which nothing was asked to quit yet, which differs from giving no
        // count at all, as one call below does.
        QTest::newRow("none yet") << 0 << "Memory is short · quitting idle apps sooner";
        QTest::newRow("one") << 1 << "Memory is short · asked 1 idle app to quit";
        QTest::newRow("three") << 3 << "Memory is short · asked 3 idle apps to quit";
    }
    void statusCountsMemoryQuits() {
        QFETCH(int, quits);
        QFETCH(QString, status);
        f_->start();
        Preferences& preferences = f_->app->preferences();
        const Instant now = f_->app->monitor().now();
        QCOMPARE(
            MenuContent::statusLine(preferences, now, WorkspaceSight::complete, QLocale(), quits),
            status);
        // Being off, paused or unable to see every app still comes first.
        preferences.setPausedUntil(now + 60);
        QVERIFY(
            MenuContent::statusLine(preferences, now, WorkspaceSight::complete, QLocale(), quits)
                .startsWith(QStringLiteral("Paused")));
        // Giving the count must change nothing here, so the line is compared with the one made
        // without it.
        QCOMPARE(MenuContent::statusLine(preferences, now, WorkspaceSight::unsupportedDesktop,
                                         QLocale(), quits),
                 MenuContent::statusLine(preferences, now, WorkspaceSight::unsupportedDesktop));
        // The pause set above is still in force, so this also shows that off comes before paused.
        preferences.setEnabled(false);
        QCOMPARE(
            MenuContent::statusLine(preferences, now, WorkspaceSight::complete, QLocale(), quits),
            QStringLiteral("Lullwick is off"));
    }

    // A tick changes only the time: the open menu follows it, a closed one catches up when it
    // opens next, while a change of a store shows in a closed menu too.
    void aClosedMenuIsBroughtUpToDateWhenItOpens() {
        // The pause lasts 20 seconds and the scheduler then moves on by 30, so it has run out by
        // the time the text is read again.
        f_->seedDate(QStringLiteral("pausedUntil"), f_->clock.now() + 20);
        f_->start();
        emit menu().aboutToShow();
        QVERIFY(texts(menu()).value(0).startsWith(QStringLiteral("Paused until")));
        f_->scheduler.advance(30);
        settle();
        QCOMPARE(texts(menu()).value(0), QStringLiteral("No apps to tidy yet"));
        // From here on the menu counts as closed, and ticks no longer redraw it.
        emit menu().aboutToHide();

        // A new pause is a change of a store, so it reaches the menu although it is closed.
        f_->app->preferences().setPausedUntil(f_->clock.now() + 20);
        settle();
        QVERIFY(texts(menu()).value(0).startsWith(QStringLiteral("Paused until")));
        f_->scheduler.advance(30);
        settle();
        QVERIFY2(texts(menu()).value(0).startsWith(QStringLiteral("Paused until")),
                 "a closed menu is not redrawn on a tick");
        // The tray item shows the pause's end at the tick all the same.
        QCOMPARE(f_->app->trayIcon()->toolTip(), QStringLiteral("Lullwick\nNo apps to tidy yet"));
        QCOMPARE(picture(f_->app->trayIcon()->icon()),
                 picture(QIcon(MenuBarImages::resourcePath(MenuBarImage::icon))));
        emit menu().aboutToShow();
        QCOMPARE(texts(menu()).value(0), QStringLiteral("No apps to tidy yet"));
    }

    // Locales whose short time has seconds (C among them) still show hours and minutes.
    void thePauseEndShowsHoursAndMinutes_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("pattern");
        // The pattern is anchored at both ends, so seconds after the minutes would fail the match.
        // The end is 16:06:40, whose 40 must not show.
        QTest::newRow("C") << QLocale::c() << "^Paused until 16:06$";
        // Qt releases differ in the space before the day period.
        QTest::newRow("US English") << QLocale(QLocale::English, QLocale::UnitedStates)
                                    << "^Paused until 4:06[ \\x{202f}]PM$";
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany)
                                << "^Paused until 16:06$";
    }
    void thePauseEndShowsHoursAndMinutes() {
        QFETCH(QLocale, locale);
        QFETCH(QString, pattern);
        f_->seedDate(QStringLiteral("pausedUntil"), f_->clock.now() + 3600);
        f_->start();
        // The locale is handed over directly, so the default set for the whole class plays no part
        // here.
        const QString shown = MenuContent::statusLine(
            f_->app->preferences(), f_->app->monitor().now(), WorkspaceSight::complete, locale);
        QVERIFY2(QRegularExpression(pattern).match(shown).hasMatch(), qPrintable(shown));
    }

    void resumeNowClearsThePauseOnly() {
        // Starts both off and paused, to show that ending the pause does not switch Lullwick on
        // along the way.
        f_->defaults.seed(QStringLiteral("enabled"), false);
        f_->seedDate(QStringLiteral("pausedUntil"), f_->clock.now() + 3600);
        f_->start();
        emit menu().aboutToShow();
        item(menu(), QStringLiteral("Resume Now"))->trigger();
        settle();
        QCOMPARE(f_->app->preferences().pausedUntil(), std::nullopt);
        // The key is removed altogether, not left behind with an end that has passed.
        QVERIFY(!f_->defaults.contains(QStringLiteral("pausedUntil")));
        QVERIFY(!f_->app->preferences().isEnabled());
        QCOMPARE(texts(menu()).value(3), QStringLiteral("Pause"));
    }

    void redrawsWhenTheStoresChange() {
        f_->start();
        QAction* toggle = item(menu(), QStringLiteral("Tidy Idle Apps"));
        // Triggering a checkable item flips it, so this switches Lullwick off and stores that at
        // once; only the menu's texts follow later.
        toggle->trigger();
        QVERIFY(!f_->app->preferences().isEnabled());
        QCOMPARE(f_->defaults.object(QStringLiteral("enabled")), QVariant(false));
        // Without opening the menu.
        QTRY_COMPARE(texts(menu()).value(0), QStringLiteral("Lullwick is off"));
        QCOMPARE(picture(f_->app->trayIcon()->icon()),
                 picture(QIcon(MenuBarImages::resourcePath(MenuBarImage::off))));
        f_->app->preferences().setEnabled(true);
        QTRY_COMPARE(texts(menu()).value(0), QStringLiteral("No apps to tidy yet"));
        f_->app->updater().willHandleShowingUpdate(false);
        QTRY_COMPARE(texts(menu()).value(9), QStringLiteral("Update Available…"));
        f_->app->updater().willFinishUpdateSession();
        QTRY_COMPARE(texts(menu()).value(9), QStringLiteral("Check for Updates…"));
        QCOMPARE(f_->app->trayIcon()->toolTip(), QStringLiteral("Lullwick\nNo apps to tidy yet"));
        // A new rule changes the status line, and the tooltip with it, before any tick.
        f_->app->preferences().addRule(AppRule("org.example.A", "A", AppRule::Action::hide, 10));
        // No turn of the event loop comes in between: the tooltip follows the store directly,
        // unlike the menu.
        QCOMPARE(f_->app->trayIcon()->toolTip(), QStringLiteral("Lullwick\nTidying 1 app"));
    }

    // A write that did not reach the settings file is said under the status, until one does.
    void aFailedSaveIsSaidUnderTheStatusUntilASaveWorks() {
        f_->start();
        const QString problem =
            QStringLiteral("Settings could not be saved: No space left on device");
        f_->defaults.failWrites(problem);
        QTRY_COMPARE(texts(menu()).value(1), problem);
        // The item is told by its object name, as its text changes with the problem. It sits right
        // after the status and, like it, cannot be clicked.
        QCOMPARE(menu().actions().value(1)->objectName(), QStringLiteral("storeProblem"));
        QVERIFY(!menu().actions().value(1)->isEnabled());
        f_->defaults.failWrites({});
        QTRY_COMPARE(texts(menu()).value(1), QStringLiteral("-"));
        // The menu keeps its items and hides the ones that have nothing to say.
        for (const QAction* action : menu().actions()) {
            // Passes for each other item, and for this one only when it is hidden.
            QVERIFY(action->objectName() != QStringLiteral("storeProblem") || !action->isVisible());
        }
    }

    void itemsOpenTheirTabs() {
        f_->start();
        item(menu(), QStringLiteral("About Lullwick"))->trigger();
        settle();
        SettingsWindow* window = f_->app->settingsWindow();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->view().selectedTab(), SettingsTab::about);
        item(menu(), QStringLiteral("Log…"))->trigger();
        settle();
        QCOMPARE(window->view().selectedTab(), SettingsTab::log);
        // "Settings…" keeps the tab shown last and writes nothing.
        const int writes = f_->defaults.writeCount(QStringLiteral("settingsTab"));
        // A closed window goes, and is made again on the tab shown last.
        const QImage firstDrawn = window->grab().toImage();
        // Turns null when the window is destroyed, which tells a window that is really gone from
        // one that is merely hidden.
        const QPointer<SettingsWindow> closed = window;
        window->close();
        // The app lets go of the window on close, but its destruction is checked only after the
        // event loop has turned.
        QVERIFY(!f_->app->settingsWindow());
        settle();
        QVERIFY(!closed);
        item(menu(), QStringLiteral("Settings…"))->trigger();
        settle();
        window = f_->app->settingsWindow();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->view().selectedTab(), SettingsTab::log);
        // The fonts the first window loaded were let go with it; the new one draws the same.
        QCOMPARE(window->grab().toImage(), firstDrawn);
        // Closed and opened again in one turn of the event loop, it is a new window all the same.
        const QPointer<SettingsWindow> again = window;
        // No settle() between closing and opening, so the old window may still await destruction
        // when the new one is asked for.
        window->close();
        item(menu(), QStringLiteral("Settings…"))->trigger();
        settle();
        QVERIFY(!again);
        window = f_->app->settingsWindow();
        QVERIFY(window && window->isVisible());
        // Counted since before the first use of "Settings…", so neither of the two openings stored
        // a tab.
        QCOMPARE(f_->defaults.writeCount(QStringLiteral("settingsTab")), writes);
        // The fixture counts quit requests, so the test process itself goes on.
        item(menu(), QStringLiteral("Quit Lullwick"))->trigger();
        QCOMPARE(f_->quitCount, 1);
    }
};

QTEST_MAIN(MenuTest)
#include "test_Menu.moc"
