// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateSessionBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTest>
#include <ui/system/DesktopNotifier.h>

using namespace lullwick;

namespace {

// Runs a DesktopNotifier against a recording notification server on a test bus, so that both the
// notices it sends and its handling of the signals that come back can be checked. Before each
// test, init brings up the bus, then the server, then the notifier. Notices end up in the server's
// list, and emitSignal plays the desktop's answers, with chosen_ counting how often the action's
// callback ran. Delivery needs the event loop, so a test either polls for an expected state or
// calls roundTrip before it asserts that nothing happened.
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

} // namespace

// A notification server as a desktop runs one, recording what it is asked to show.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        QString appName;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
    };

    explicit FakeNotificationServer(QDBusConnection bus) : bus_(std::move(bus)) {}
    // The object is registered before the name, so a client that sees the name finds the object
    // already there. The exported slots appear under the interface named in Q_CLASSINFO. False if
    // either step fails.
    bool serve() {
        return bus_.registerObject(path, this, QDBusConnection::ExportAllSlots) &&
               bus_.registerService(interface);
    }
    // The types held in the variants become the signal's D-Bus signature, so callers write
    // uint(41) for an ID; a plain int would go out as a signed number.
    void emitSignal(const QString& name, const QVariantList& arguments) {
        QDBusMessage signal = QDBusMessage::createSignal(path, interface, name);
        signal.setArguments(arguments);
        bus_.send(signal);
    }

    std::vector<Shown> shown;

public slots:
    // Qt D-Bus finds this slot by its parameter types, so their order and types must stay as they
    // are for a notice to arrive, even where a value is ignored.
    uint Notify(const QString& appName, uint /*replacesId*/, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int timeout) {
        // Stored before the ID is worked out: the first notice gets 40 + 1 = 41, the second 42.
        // The tests send these numbers back.
        shown.push_back({appName, appIcon, summary, body, actions, hints, timeout});
        // IDs start above zero; 40 keeps them apart from any count the test might confuse.
        return 40 + static_cast<uint>(shown.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

private:
    QDBusConnection bus_;
};

class DesktopNotifierTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<PrivateSessionBus> bus_;
    std::unique_ptr<FakeNotificationServer> server_;
    std::unique_ptr<DesktopNotifier> notifier_;
    // QDBusConnection has no default constructor, so it needs an argument here; init assigns the
    // connection that the notifier and roundTrip share.
    QDBusConnection notifierBus_{QString()};
    int chosen_ = 0;

    // Everything the server sent before reaches the notifier's side first: signals from one
    // sender come in order, and the event loop runs while the answer is awaited.
    void roundTrip() {
        // The call has to use the notifier's own connection: an answer on another one would not
        // prove that earlier signals had arrived on this one.
        const QDBusMessage answer =
            notifierBus_.call(QDBusMessage::createMethodCall(interface, path, interface,
                                                             QStringLiteral("GetCapabilities")),
                              QDBus::BlockWithGui);
        QCOMPARE(answer.type(), QDBusMessage::ReplyMessage);
        // Handles what is still queued when the answer comes, so that slot calls for earlier
        // signals have run before the caller compares.
        QCoreApplication::processEvents();
    }

    // All notices sent from here share one counter, so chosen_ tells how many actions ran but not
    // whose.
    void notifyWithReopen() {
        notifier_->notify({QStringLiteral("Mousepad was quit"),
                           QStringLiteral("Lullwick quit it after 12 min unused."),
                           QStringLiteral("Reopen")},
                          [this] { ++chosen_; });
    }

private slots:
    // The server must own its name before a notifier sends to it. The test object is the same for
    // all tests, so chosen_ has to be set back by hand.
    void init() {
        bus_ = std::make_unique<PrivateSessionBus>();
        QVERIFY(!bus_->address().isEmpty());
        server_ = std::make_unique<FakeNotificationServer>(bus_->connect());
        QVERIFY(server_->serve());
        notifierBus_ = bus_->connect();
        notifier_ =
            std::make_unique<DesktopNotifier>(notifierBus_, QStringLiteral("app.lullwick.Lullwick"),
                                              QStringLiteral("app.lullwick.Lullwick"));
        chosen_ = 0;
    }
    // Taken down in the reverse order of init, so the notifier and the server go while their bus
    // still exists.
    void cleanup() {
        notifier_.reset();
        server_.reset();
        bus_.reset();
    }

    void aNoticeReachesTheServerWithItsAction() {
        notifyWithReopen();
        // The server lives in this thread, so its slot runs only while the event loop turns;
        // QTRY_COMPARE turns it while it waits.
        QTRY_COMPARE(server_->shown.size(), std::size_t(1));
        const FakeNotificationServer::Shown& shown = server_->shown.front();
        QCOMPARE(shown.appName, QStringLiteral("Lullwick"));
        QCOMPARE(shown.appIcon, QStringLiteral("app.lullwick.Lullwick"));
        QCOMPARE(shown.summary, QStringLiteral("Mousepad was quit"));
        QCOMPARE(shown.body, QStringLiteral("Lullwick quit it after 12 min unused."));
        // Actions travel as pairs of key and label: "reopen" is what ActionInvoked brings back,
        // "Reopen" is what the user reads.
        QCOMPARE(shown.actions, (QStringList{QStringLiteral("reopen"), QStringLiteral("Reopen")}));
        QCOMPARE(shown.hints.value(QStringLiteral("desktop-entry")).toString(),
                 QStringLiteral("app.lullwick.Lullwick"));
        QCOMPARE(shown.timeout, -1);
    }

    void aNoticeWithoutActionOffersNone() {
        // A callback is passed although there is no label, so that a wrongly accepted action would
        // show in chosen_.
        notifier_->notify({QStringLiteral("XCalc was quit"), QString(), QString()},
                          [this] { ++chosen_; });
        QTRY_COMPARE(server_->shown.size(), std::size_t(1));
        QVERIFY(server_->shown.front().actions.isEmpty());
        server_->emitSignal(QStringLiteral("ActionInvoked"), {uint(41), QStringLiteral("reopen")});
        server_->emitSignal(QStringLiteral("ActionInvoked"), {uint(41), QStringLiteral("default")});
        // That nothing happens cannot be polled for: without this, the comparison could pass
        // before either signal had arrived.
        roundTrip();
        QCOMPARE(chosen_, 0);
    }

    // Only this notice's own action runs it, once; other IDs, other keys and a closed notice
    // do nothing.
    void theActionRunsForItsOwnNoticeOnce() {
        notifyWithReopen();
        notifyWithReopen();
        QTRY_COMPARE(server_->shown.size(), std::size_t(2));
        // Of these five signals only the last counts: 7 was never given out, 41 comes with another
        // key, 42 is closed and then invoked too late, and 41 with "reopen" runs its callback. The
        // count is therefore 1.
        server_->emitSignal(QStringLiteral("ActionInvoked"), {uint(7), QStringLiteral("reopen")});
        server_->emitSignal(QStringLiteral("ActionInvoked"), {uint(41), QStringLiteral("default")});
        server_->emitSignal(QStringLiteral("NotificationClosed"), {uint(42), uint(2)});
        server_->emitSignal(QStringLiteral("ActionInvoked"), {uint(42), QStringLiteral("reopen")});
        server_->emitSignal(QStringLiteral("ActionInvoked"), {uint(41), QStringLiteral("reopen")});
        QTRY_COMPARE(chosen_, 1);
        server_->emitSignal(QStringLiteral("ActionInvoked"), {uint(41), QStringLiteral("reopen")});
        roundTrip();
        QCOMPARE(chosen_, 1);
    }

    // A desktop without notifications: nothing shows and nothing breaks.
    void noServerShowsNothing() {
        // Declared first, so this bus outlives the notifier that uses it. The server from init is
        // on a different bus and must have recorded nothing at the end.
        PrivateSessionBus empty;
        QDBusConnection emptyBus = empty.connect();
        DesktopNotifier alone(emptyBus, QString(), QString());
        alone.notify({QStringLiteral("Mousepad was quit"), QString(), QStringLiteral("Reopen")},
                     [this] { ++chosen_; });
        // The bus's own answer comes after its refusal of the notice.
        const QDBusMessage answer =
            emptyBus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                         QStringLiteral("/org/freedesktop/DBus"),
                                                         QStringLiteral("org.freedesktop.DBus"),
                                                         QStringLiteral("GetId")),
                          QDBus::BlockWithGui);
        QCOMPARE(answer.type(), QDBusMessage::ReplyMessage);
        QCoreApplication::processEvents();
        // No connection was opened under this name, so the notifier gets one that is not
        // connected; the empty callback is tried along with it.
        DesktopNotifier unconnected(QDBusConnection(QStringLiteral("none")), QString(), QString());
        unconnected.notify({QStringLiteral("Mousepad was quit"), QString(), QString()}, {});
        QCOMPARE(chosen_, 0);
        QCOMPARE(server_->shown.size(), std::size_t(0));
    }
};

QTEST_MAIN(DesktopNotifierTest)
#include "test_DesktopNotifier.moc"
