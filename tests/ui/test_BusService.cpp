// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppFixture.h"
#include "PrivateSessionBus.h"
#include "monitor/defaults/StoredValue.h"
#include "monitor/engine/AppMonitor.h"
#include "monitor/engine/Preferences.h"
#include "monitor/testing/InMemoryMemoryPressure.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QTemporaryDir>
#include <QTest>
#include <ui/app/LullwickBusService.h>
#include <ui/menu/MenuContent.h>
#include <ui/settings/SettingsWindow.h>
#include <ui/system/BusClient.h>
#include <ui/system/BusInstance.h>
#include <ui/system/BusNames.h>

using namespace lullwick;

// Calls the program's D-Bus service over a real private bus, as another program would, and checks
// both the reply and its effect on the app. `init` gives each test a new bus, app and service: one
// connection claims the name and exports the service, and a second one, `caller_`, sends the
// calls. Both ends share this process, so waiting for an answer has to keep the event loop
// running. The later tests cover which start counts as the running instance and what the
// command-line client prints.
Q_DECLARE_METATYPE(QVariantList)

namespace {

// Both ends of a call live in this process, so the reply is waited for with the event loop
// running.
QDBusMessage callAndWait(QDBusConnection& bus, const QString& method, const QVariantList& args) {
    QDBusMessage message = QDBusMessage::createMethodCall(BusNames::service, BusNames::path,
                                                          BusNames::interface, method);
    message.setArguments(args);
    QDBusPendingCall pending = bus.asyncCall(message);
    QDeadlineTimer deadline(10000);
    // Each pass handles pending events for at most 50 ms. After ten seconds the loop gives up, and
    // `reply()` on an unfinished call returns an invalid message, so a check of the reply type
    // fails instead of the test hanging.
    while (!pending.isFinished() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return pending.reply();
}

} // namespace

class BusServiceTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<PrivateSessionBus> bus_;
    std::unique_ptr<AppFixture> f_;
    std::unique_ptr<LullwickBusService> service_;
    std::unique_ptr<BusInstance> instance_;
    // One folder for the whole run, unlike the pointers above, so tests that claim further sockets
    // use file names of their own.
    QTemporaryDir runtime_;
    // QDBusConnection has no default constructor; the empty name gives an unconnected one until
    // `init` replaces it.
    QDBusConnection caller_{QString()};

private slots:
    void init() {
        bus_ = std::make_unique<PrivateSessionBus>();
        QVERIFY2(!bus_->address().isEmpty(), "dbus-daemon did not start");
        f_ = std::make_unique<AppFixture>();
        f_->start();
        QDBusConnection own = bus_->connect();
        QVERIFY(own.isConnected());
        instance_ =
            std::make_unique<BusInstance>(own, runtime_.filePath(QStringLiteral("primary.socket")));
        // The name is claimed on the same connection the service is then registered on, so a
        // caller addressing the name reaches the service's object.
        QCOMPARE(instance_->claim(), BusInstance::Role::primary);
        service_ =
            std::make_unique<LullwickBusService>(*f_->app, f_->clock, f_->calendar, f_->workspace);
        QVERIFY(service_->registerOn(own));
        caller_ = bus_->connect();
        QVERIFY(caller_.isConnected());
    }
    // Takes things down in the reverse order of `init`. The service was given references into the
    // fixture, so it goes before `f_`, and the bus goes last because the others work on its
    // connections.
    void cleanup() {
        service_.reset();
        instance_.reset();
        f_.reset();
        bus_.reset();
    }

    void statusIsTheMenusStatusLine() {
        const QDBusMessage reply = callAndWait(caller_, QStringLiteral("Status"), {});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(reply.arguments().value(0).toString(), QStringLiteral("No apps to tidy yet"));
        // Changed in the preferences and not over the bus, which shows that the status is worked
        // out at the time of the call.
        f_->app->preferences().setEnabled(false);
        QCOMPARE(callAndWait(caller_, QStringLiteral("Status"), {}).arguments().value(0),
                 QVariant(QStringLiteral("Lullwick is off")));
    }

    void memoryStateAndItsSwitchAreReportedAndSet() {
        InMemoryMemoryPressure pressure;
        // 500 of 1000 is an available share of 0.5, which the default thresholds count as enough.
        pressure.setReading({std::nullopt, MemoryAvailability{500, 1000}});
        AppMonitor& monitor = f_->app->monitor();
        monitor.watchMemory(&pressure);
        QDBusMessage reply = callAndWait(caller_, QStringLiteral("Memory"), {});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        // The answer has two parts: the state of memory and whether the switch for quitting sooner
        // is on.
        QCOMPARE(reply.arguments(), (QVariantList{QStringLiteral("enough"), false}));

        QCOMPARE(
            callAndWait(caller_, QStringLiteral("SetQuitsSoonerWhenMemoryIsShort"), {true}).type(),
            QDBusMessage::ReplyMessage);
        QVERIFY(f_->app->preferences().quitsSoonerWhenMemoryIsShort());
        // Thresholds lowered through the engine make the calm reading count as short.
        MemoryThresholds lowered;
        lowered.availableShareEnter = 0.6;
        lowered.availableShareLeave = 0.7;
        // No new reading is sent. The share of 0.5 now lies below both 0.6 and 0.7, and the
        // changed thresholds alone turn the state to short.
        monitor.setMemoryThresholds(lowered);
        reply = callAndWait(caller_, QStringLiteral("Memory"), {});
        QCOMPARE(reply.arguments(), (QVariantList{QStringLiteral("short"), true}));
        QCOMPARE(callAndWait(caller_, QStringLiteral("Status"), {}).arguments().value(0),
                 QVariant(QStringLiteral("Memory is short · quitting idle apps sooner")));

        // Without a source the state is unknown, while the switch keeps its value. This also
        // detaches the monitor from `pressure`, a local that ends with this function while the app
        // lives on until `cleanup`.
        monitor.watchMemory(nullptr);
        reply = callAndWait(caller_, QStringLiteral("Memory"), {});
        QCOMPARE(reply.arguments(), (QVariantList{QStringLiteral("unknown"), true}));
    }

    void requestsActLikeTheMenu() {
        Preferences& preferences = f_->app->preferences();
        QCOMPARE(callAndWait(caller_, QStringLiteral("SetEnabled"), {false}).type(),
                 QDBusMessage::ReplyMessage);
        QVERIFY(!preferences.isEnabled());
        callAndWait(caller_, QStringLiteral("SetEnabled"), {true});
        QVERIFY(preferences.isEnabled());

        QCOMPARE(callAndWait(caller_, QStringLiteral("Pause"), {QStringLiteral("3h")}).type(),
                 QDBusMessage::ReplyMessage);
        // "3h" is 3 × 3600 = 10800 seconds. The comparison can be exact because the virtual clock
        // does not move while the call is under way.
        QCOMPARE(preferences.pausedUntil(), f_->clock.now() + 10800);
        // Compared with the menu's own function instead of a fixed text, so the two cannot drift
        // apart in wording.
        QCOMPARE(MenuContent::statusLine(preferences, f_->app->monitor().now()),
                 callAndWait(caller_, QStringLiteral("Status"), {}).arguments().value(0));
        callAndWait(caller_, QStringLiteral("Resume"), {});
        QVERIFY(!preferences.pausedUntil());

        callAndWait(caller_, QStringLiteral("ShowSettings"), {QStringLiteral("log")});
        QVERIFY(f_->app->settingsWindow());
        // The tab asked for is also written to the defaults, which is where the next call finds
        // it.
        QCOMPARE(f_->defaults.object(SettingsTabs::storageKey), QVariant(QStringLiteral("log")));
        // No tab keeps the one shown last.
        callAndWait(caller_, QStringLiteral("ShowSettings"), {QString()});
        QCOMPARE(f_->defaults.object(SettingsTabs::storageKey), QVariant(QStringLiteral("log")));
    }

    // The rows fall into two groups. Where the argument types fit but the value is refused, as
    // with "2h", the service answers `invalidArgs`. Where no method has that name and those types,
    // as with the number 15 for a length or the text "false" for a switch, the call is turned down
    // as an unknown method.
    void badArgumentsChangeNothing_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QString>("error");
        const QString invalid = BusNames::invalidArgs;
        const QString unknown = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");
        QTest::newRow("unknown length") << "Pause" << QVariantList{"2h"} << invalid;
        QTest::newRow("empty length") << "Pause" << QVariantList{""} << invalid;
        QTest::newRow("length as number") << "Pause" << QVariantList{15} << unknown;
        QTest::newRow("unknown tab") << "ShowSettings" << QVariantList{"Apps"} << invalid;
        QTest::newRow("path as tab") << "ShowSettings" << QVariantList{"../log"} << invalid;
        QTest::newRow("string as switch") << "SetEnabled" << QVariantList{"false"} << unknown;
        QTest::newRow("extra argument") << "Resume" << QVariantList{true} << unknown;
        QTest::newRow("not a method") << "Quit" << QVariantList{} << unknown;
    }
    void badArgumentsChangeNothing() {
        QFETCH(QString, method);
        QFETCH(QVariantList, arguments);
        QFETCH(QString, error);
        // A known tab that no row asks for, so that any change to the stored one would show.
        f_->defaults.setObject(SettingsTabs::storageKey, QStringLiteral("general"));
        const QDBusMessage reply = callAndWait(caller_, method, arguments);
        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(reply.errorName(), error);
        // The rest checks each thing these methods could have touched: the pause, the switch, the
        // settings window and the stored tab.
        QVERIFY(!f_->app->preferences().pausedUntil());
        QVERIFY(f_->app->preferences().isEnabled());
        QVERIFY(!f_->app->settingsWindow());
        QCOMPARE(f_->defaults.object(SettingsTabs::storageKey),
                 QVariant(QStringLiteral("general")));
    }

    // The menu greys out Pause while tidying is off; the bus refuses it alike.
    void pauseWhileOffIsRefused() {
        f_->app->preferences().setEnabled(false);
        const QDBusMessage reply =
            callAndWait(caller_, QStringLiteral("Pause"), {QStringLiteral("15m")});
        // The error is `notAvailable` and not `invalidArgs`, which tells the caller that the state
        // is the obstacle and not the length.
        QCOMPARE(reply.errorName(), BusNames::notAvailable);
        QVERIFY(!f_->app->preferences().pausedUntil());
    }

    void aSecondStartFindsTheFirstOnTheBus() {
        // The socket path differs from the one claimed in `init`, so the name on the bus is the
        // only sign of the first instance.
        BusInstance second(bus_->connect(), runtime_.filePath(QStringLiteral("second.socket")));
        QCOMPARE(second.claim(), BusInstance::Role::runningOnBus);
    }

    // A run that holds the socket but not the name (started without the bus) stays the only
    // one, and the later start does not keep the name.
    void theSocketStillDecidesBesideTheBus() {
        const QString path = runtime_.filePath(QStringLiteral("shared.socket"));
        SingleInstance withoutBus(path);
        QCOMPARE(withoutBus.claim(), SingleInstance::Role::primary);
        // Nobody holds the name on this second bus, so only the shared socket path can reveal the
        // earlier run.
        PrivateSessionBus otherBus;
        QDBusConnection connection = otherBus.connect();
        BusInstance later(connection, path);
        QCOMPARE(later.claim(), BusInstance::Role::runningElsewhere);
        // Asked after the claim has failed: the name must be free again, or callers would be sent
        // to a start that is not the running one.
        QVERIFY(!connection.interface()->isServiceRegistered(BusNames::service).value());
    }

    void withoutABusTheSocketDecides() {
        const QString path = runtime_.filePath(QStringLiteral("nobus.socket"));
        const QDBusConnection none =
            QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"), "none");
        QVERIFY(!none.isConnected());
        // Both instances get the same unconnected bus and the same path. The first takes the
        // socket; the second finds it held and reports `runningElsewhere`, since there is no bus
        // to find a name on.
        BusInstance first(none, path);
        QCOMPARE(first.claim(), BusInstance::Role::primary);
        BusInstance second(none, path);
        QCOMPARE(second.claim(), BusInstance::Role::runningElsewhere);
    }

    void theClientPrintsAnswersAndErrors() {
        BusClient client(caller_);
        std::optional<BusClient::Answer> answer;
        const auto send = [&](QStringList arguments) {
            // Cleared first, so that an answer left from the previous command cannot end the wait.
            // The wait itself runs the event loop, which the service in this process needs in
            // order to reply.
            answer.reset();
            client.send(CommandLine::parse(arguments),
                        [&answer](const BusClient::Answer& a) { answer = a; });
            QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 10000);
        };
        send({"--status"});
        QCOMPARE(answer->exitCode, 0);
        QCOMPARE(answer->output, QStringLiteral("No apps to tidy yet\n"));
        // A command that succeeds with nothing to tell prints nothing. It also leaves tidying off,
        // which the next command depends on.
        send({"--disable"});
        QCOMPARE(answer->exitCode, 0);
        QCOMPARE(answer->output, QString());
        // The service's refusal reaches the user as a sentence on the error output, with exit code
        // 1.
        send({"--pause=1h"});
        QCOMPARE(answer->exitCode, 1);
        QCOMPARE(answer->error,
                 QStringLiteral("lullwick: Tidying is off; there is nothing to pause.\n"));

        // The service and its name go while the bus and `caller_` stay, so the client can still
        // reach the bus but finds nobody there.
        service_.reset();
        instance_.reset();
        // Giving up the name takes effect in the daemon, so the test waits until it is no longer
        // listed before it sends the next command.
        QTRY_VERIFY_WITH_TIMEOUT(
            !caller_.interface()->isServiceRegistered(BusNames::service).value(), 10000);
        send({"--status"});
        QCOMPARE(answer->exitCode, 1);
        QCOMPARE(answer->error, QStringLiteral("lullwick: Lullwick is not running\n"));
    }
};

QTEST_MAIN(BusServiceTest)
#include "test_BusService.moc"
