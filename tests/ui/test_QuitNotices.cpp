// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppFixture.h"
#include "monitor/engine/RizuLogStore.h"
#include "monitor/testing/InMemoryDefaultsStore.h"
#include "monitor/testing/InMemoryWorkspace.h"
#include "monitor/testing/VirtualClock.h"

#include <QTest>
#include <core/AppRuleStoredForm.h>
#include <core/RizuLogStoredForm.h>
#include <ui/log/QuitNotices.h>
#include <ui/system/InMemoryAppLauncher.h>
#include <ui/system/InMemoryNotifier.h>

using namespace lullwick;

namespace {

// Checks which quits lead to a desktop notice, what the notice says and when it offers to reopen
// the app. Most tests add a pending entry to the log and then resolve it with an outcome; the
// QuitNotices built on that log passes what is worth telling to a notifier that records it. A test
// prepares the stores and the workspace, calls start(), and only then adds its entries, because
// what the log holds at the start counts as old. The last test goes through the whole program and
// its scheduler instead.
const QString mousepad = QStringLiteral("org.xfce.mousepad");

// Gives an entry that is still pending, with 12 as its minutes, the number the notice texts
// repeat. The uuid is dereferenced unchecked, so it must be well formed.
RizuLogEntry entry(const char* uuid, AppRule::Action action, const QString& identifier = mousepad) {
    return RizuLogEntry(*Uuid::fromString(uuid), Instant::fromUnixSeconds(1'750'000'000),
                        identifier.toStdString(), "Mousepad", action, 12, RizuOutcome::pending(),
                        std::nullopt);
}

// Fixed identifiers, so that a test can resolve the very entry it added, and can resolve it twice.
const char* first = "00000000-0000-4000-8000-000000000001";
const char* second = "00000000-0000-4000-8000-000000000002";

} // namespace

// Lets an outcome travel through the test table as a column; the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(RizuOutcome)

// The log, the switch and the desktop as the program has them, with notices recorded.
struct Notices {
    InMemoryDefaultsStore defaults;
    VirtualClock clock{Instant::fromUnixSeconds(1'750'000'000)};
    InMemoryWorkspace workspace;
    InMemoryNotifier notifier;
    InMemoryAppLauncher launcher;
    // Made in start() and not with the struct, so that a test can seed the defaults first. Members
    // are destroyed in reverse order, so the notices go before the log they were given, and both
    // before the stores above.
    std::unique_ptr<RizuLogStore> log;
    std::unique_ptr<QuitNotices> notices;

    Notices() {
        // Gives the editor a known place to be started from; a test that wants an app without one
        // says so itself.
        workspace.setApplicationLocation(mousepad, QStringLiteral("/apps/mousepad.desktop"));
    }
    // The log comes first, since the notices are built on it. A null launcher stands for a desktop
    // where nothing can be started.
    void start(AppLauncher* withLauncher) {
        log = std::make_unique<RizuLogStore>(defaults, clock);
        notices = std::make_unique<QuitNotices>(*log, defaults, workspace, notifier, withLauncher);
    }
    void start() { start(&launcher); }
};

class QuitNoticesTest : public QObject {
    Q_OBJECT
private slots:
    // Only a quit that the check found done is told of; hides, previews and failures stay quiet,
    // and so does a quit still waiting for its check.
    void onlyADoneQuitIsToldOf_data() {
        // The action goes through the table as an int and is cast back in the test.
        QTest::addColumn<int>("action");
        QTest::addColumn<RizuOutcome>("outcome");
        QTest::addColumn<bool>("told");
        using Action = AppRule::Action;
        QTest::newRow("quit") << int(Action::quit) << RizuOutcome::quit() << true;
        QTest::newRow("quit after waiting")
            << int(Action::quit) << RizuOutcome::quitAfterWaiting() << true;
        QTest::newRow("hidden") << int(Action::hide) << RizuOutcome::hidden() << false;
        QTest::newRow("still running")
            << int(Action::quit) << RizuOutcome::failed(RizuFailure::stillRunning) << false;
        QTest::newRow("closed meanwhile")
            << int(Action::quit) << RizuOutcome::closedMeanwhile() << false;
        QTest::newRow("previewed") << int(Action::hide) << RizuOutcome::previewed() << false;
    }
    void onlyADoneQuitIsToldOf() {
        QFETCH(int, action);
        QFETCH(RizuOutcome, outcome);
        QFETCH(bool, told);
        Notices n;
        n.start();
        n.log->add(entry(first, static_cast<AppRule::Action>(action)));
        // A pending quit must stay quiet; only the resolve() that follows may bring a notice.
        QCOMPARE(n.notifier.count(), std::size_t(0));
        n.log->resolve(*Uuid::fromString(first), outcome);
        QCOMPARE(n.notifier.count(), std::size_t(told ? 1 : 0));
        if (told) {
            QCOMPARE(n.notifier.notice(0).summary, QStringLiteral("Mousepad was quit"));
            QCOMPARE(n.notifier.notice(0).body,
                     QStringLiteral("Lullwick quit it after 12 min unused."));
        }
    }

    // A quit ahead of its minutes because memory ran short says so.
    void aQuitForShortMemorySaysSo() {
        Notices n;
        n.start();
        RizuLogEntry early = entry(first, AppRule::Action::quit);
        // Set before the entry is added. The notice then gives the memory as the reason, and the
        // 12 minutes stay in the text.
        early.memoryWasShort = true;
        n.log->add(early);
        n.log->resolve(*Uuid::fromString(first), RizuOutcome::quit());
        QCOMPARE(n.notifier.count(), std::size_t(1));
        QCOMPARE(n.notifier.notice(0).body,
                 QStringLiteral("Memory was short; it had not been used for 12 min."));
    }

    void eachQuitIsToldOfOnce() {
        Notices n;
        n.start();
        n.log->add(entry(first, AppRule::Action::quit));
        // The first result is a failure and stays quiet; the second, for the same entry, is the
        // one told. A notice thus hangs on the entry becoming a done quit, not on its first
        // result.
        n.log->resolve(*Uuid::fromString(first), RizuOutcome::failed(RizuFailure::stillRunning));
        // A quit that came later than the check is a quit all the same.
        n.log->resolve(*Uuid::fromString(first), RizuOutcome::quitAfterWaiting());
        QCOMPARE(n.notifier.count(), std::size_t(1));
        // Later changes of the log do not repeat it.
        n.log->add(entry(second, AppRule::Action::hide));
        n.log->resolve(*Uuid::fromString(second), RizuOutcome::hidden());
        n.log->resetFreed();
        QCOMPARE(n.notifier.count(), std::size_t(1));
    }

    void quitsOfAnEarlierRunAreNotToldAgain() {
        Notices n;
        RizuLogEntry old = entry(first, AppRule::Action::quit);
        old.outcome = RizuOutcome::quit();
        // Seeded before start(), so the finished quit is already in the log when the notices are
        // built.
        n.defaults.seed(QStringLiteral("rizuLog"),
                        QByteArray::fromStdString(StoredForm<RizuLog>::encode(RizuLog({old}))));
        n.start();
        // Any change of the log could bring up the old quit, so one is made here; as a hide it
        // calls for no notice itself.
        n.log->add(entry(second, AppRule::Action::hide));
        QCOMPARE(n.notifier.count(), std::size_t(0));
    }

    void theSwitchSilencesQuitsAndIsOnWhenAbsent() {
        Notices n;
        QVERIFY(QuitNotices::isOn(n.defaults));
        QuitNotices::setOn(n.defaults, false);
        QCOMPARE(n.defaults.object(QStringLiteral("notifiesQuits")), QVariant(false));
        n.start();
        n.log->add(entry(first, AppRule::Action::quit));
        n.log->resolve(*Uuid::fromString(first), RizuOutcome::quit());
        QCOMPARE(n.notifier.count(), std::size_t(0));
        // Turned on again, a quit that came while it was off is not brought up later.
        QuitNotices::setOn(n.defaults, true);
        n.log->add(entry(second, AppRule::Action::quit));
        n.log->resolve(*Uuid::fromString(second), RizuOutcome::quit());
        // One and not two: the first quit was resolved while the switch was off and is not made up
        // for, the second came after it was on again.
        QCOMPARE(n.notifier.count(), std::size_t(1));
        // Anything but a Boolean reads as on, as an absent key does.
        n.defaults.setObject(QStringLiteral("notifiesQuits"), QStringLiteral("no"));
        QVERIFY(QuitNotices::isOn(n.defaults));
    }

    void reopenIsOfferedWhereTheAppCanBeStarted() {
        Notices n;
        n.workspace.setApplicationLocation(QStringLiteral("org.example.Gone"), std::nullopt);
        n.start();
        n.log->add(entry(first, AppRule::Action::quit));
        n.log->resolve(*Uuid::fromString(first), RizuOutcome::quit());
        n.log->add(entry(second, AppRule::Action::quit, QStringLiteral("org.example.Gone")));
        n.log->resolve(*Uuid::fromString(second), RizuOutcome::quit());
        // Both quits are told of; not knowing where an app lies takes away only the button.
        QCOMPARE(n.notifier.count(), std::size_t(2));
        QCOMPARE(n.notifier.notice(0).actionLabel, QStringLiteral("Reopen"));
        // An empty label means that the notice offers no action.
        QCOMPARE(n.notifier.notice(1).actionLabel, QString());
        n.notifier.choose(0);
        // The launcher is given the place the workspace knows for the app, not the app's
        // identifier.
        QCOMPARE(n.launcher.launched(), QStringList{QStringLiteral("/apps/mousepad.desktop")});
        // Without a launcher there is nothing to reopen with.
        Notices bare;
        bare.start(nullptr);
        bare.log->add(entry(first, AppRule::Action::quit));
        bare.log->resolve(*Uuid::fromString(first), RizuOutcome::quit());
        QCOMPARE(bare.notifier.notice(0).actionLabel, QString());
    }

    // The program tells of the quits its engine makes, once the app is gone, and of no hide.
    void theProgramTellsOfItsQuits() {
        AppFixture f;
        InMemoryNotifier notifier;
        InMemoryAppLauncher launcher;
        // Notifier, launcher, stored rules and running apps are all in place before f.start(), so
        // the program finds them as it comes up.
        f.notifier = &notifier;
        f.launcher = &launcher;
        f.workspace.setApplicationLocation(mousepad, QStringLiteral("/apps/mousepad.desktop"));
        const std::vector<AppRule> rules{
            AppRule(mousepad.toStdString(), "Mousepad", AppRule::Action::quit, 5),
            AppRule("org.example.Viewer", "Viewer", AppRule::Action::hide, 5)};
        f.defaults.seed(QStringLiteral("rules"),
                        QByteArray::fromStdString(StoredForm<std::vector<AppRule>>::encode(rules)));
        auto editor = f.workspace.launch(mousepad, QStringLiteral("Mousepad"), 101);
        f.workspace.launch(QStringLiteral("org.example.Viewer"), QStringLiteral("Viewer"), 102);
        f.start();
        // 310 seconds: ten more than the 5 minutes of both rules, so that the quit and the hide
        // have both fallen due.
        f.scheduler.advance(5 * 60 + 10);
        QCOMPARE(editor->terminateRequests(), 1);
        // The editor has been asked to quit but still runs, so there is nothing to tell yet; its
        // end below brings the notice.
        QCOMPARE(notifier.count(), std::size_t(0));
        f.workspace.end(editor);
        QCOMPARE(notifier.count(), std::size_t(1));
        QCOMPARE(notifier.notice(0).summary, QStringLiteral("Mousepad was quit"));
        notifier.choose(0);
        QCOMPARE(launcher.launched(), QStringList{QStringLiteral("/apps/mousepad.desktop")});
        // Another minute gives later checks their chance; neither the same quit nor the viewer's
        // hide may add a notice.
        f.scheduler.advance(60);
        QCOMPARE(notifier.count(), std::size_t(1));
    }
};

QTEST_MAIN(QuitNoticesTest)
#include "test_QuitNotices.moc"
