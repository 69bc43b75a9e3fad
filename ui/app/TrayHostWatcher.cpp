// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app/TrayHostWatcher.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QTimer>
#include <cstdlib>
#include <memory>
#include <string>
#include <xcb/xcb.h>

namespace lullwick {

namespace {

// Finds out whether the desktop can show tray icons, by two routes side by side: asking the
// StatusNotifierWatcher on D-Bus and, when a probe is given, polling for an X11 tray. start() sets
// both going together with a deadline. The first yes from either route ends in found(), which
// stops the timers and emits hostAppeared() once. If the deadline passes first, noHostInTime() is
// emitted but the search goes on, so hostAppeared() can still follow.
const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

// While the desktop starts, an X11 tray is looked for often; later only now and then.
constexpr std::chrono::milliseconds earlyPoll{250};
// After the deadline, a new X11 tray may take up to about five seconds to be noticed.
constexpr std::chrono::milliseconds latePoll{5000};

struct FreeReply {
    // xcb allocates replies with malloc, so they need free() rather than delete.
    void operator()(void* reply) const { std::free(reply); }
};

} // namespace

TrayHostWatcher::TrayHostWatcher(QDBusConnection bus, std::function<bool()> xembedHost,
                                 std::chrono::milliseconds wait, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), xembedHost_(std::move(xembedHost)), wait_(wait),
      deadline_(new QTimer(this)), xembedPoll_(new QTimer(this)) {
    deadline_->setSingleShot(true);
    connect(deadline_, &QTimer::timeout, this, [this] {
        if (!found_) {
            // Slows a running poll from 250 ms to 5 s. It does not start a stopped one, so an
            // empty xembedHost_ is never called.
            xembedPoll_->setInterval(latePoll);
            emit noHostInTime();
        }
    });
    connect(xembedPoll_, &QTimer::timeout, this, [this] {
        if (xembedHost_()) {
            found();
        }
    });
}

TrayHostWatcher::~TrayHostWatcher() = default;

std::function<bool()> TrayHostWatcher::xembedHostOfApplicationDisplay() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    // Without an X11 connection the result is an empty function, which makes start() leave out the
    // polling.
    if (x11 == nullptr || x11->connection() == nullptr) {
        return {};
    }
    xcb_connection_t* connection = x11->connection();
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    // A null name means DISPLAY: ":0.1" gives screen 1 and so the selection "_NET_SYSTEM_TRAY_S1".
    // When parsing fails, screen 0 is assumed.
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) {
        screen = 0;
    }
    std::free(host);
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
    // The 0 in the request has the server create the atom if it is new, so the name can be looked
    // up before a tray has ever run.
    const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> atom(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr));
    if (!atom) {
        return {};
    }
    // The tray's own selection: owned while a tray runs on that screen.
    return [connection, selection = atom->atom] {
        // Each call waits for the server's answer on the application's own connection, so the
        // function must not be used once the application is gone.
        const std::unique_ptr<xcb_get_selection_owner_reply_t, FreeReply> owner(
            xcb_get_selection_owner_reply(connection,
                                          xcb_get_selection_owner(connection, selection), nullptr));
        return owner && owner->owner != XCB_NONE;
    };
}

void TrayHostWatcher::start() {
    // A second run would add another service watcher and another signal connection.
    if (started_) {
        return;
    }
    started_ = true;
    auto* services = new QDBusServiceWatcher(watcherService, bus_,
                                             QDBusServiceWatcher::WatchForRegistration, this);
    // Both subscriptions are made before the first question, so a host that turns up in between is
    // not missed.
    connect(services, &QDBusServiceWatcher::serviceRegistered, this, &TrayHostWatcher::askWatcher);
    // A watcher may run before any host has registered with it (a panel still starting).
    bus_.connect(watcherService, watcherPath, watcherService,
                 QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(onHostRegistered()));
    QTimer::singleShot(0, this, &TrayHostWatcher::askWatcher);
    if (xembedHost_) {
        xembedPoll_->start(earlyPoll);
        // The poll's first tick comes only after 250 ms; this asks as soon as the event loop runs,
        // yet not inside start() itself.
        QTimer::singleShot(0, this, [this] {
            if (!found_ && xembedHost_()) {
                found();
            }
        });
    }
    deadline_->start(wait_);
}

void TrayHostWatcher::askWatcher() {
    if (found_) {
        return;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(
        watcherService, watcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    // Asked without blocking, so a slow watcher does not freeze the program.
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(get), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *call;
                // No watcher yet, or one without a host: its registration or its host's is
                // watched for.
                if (!reply.isError() && reply.value().variant().toBool()) {
                    found();
                }
            });
}

// The signal only prompts a new question; the watcher's property decides.
void TrayHostWatcher::onHostRegistered() {
    askWatcher();
}

void TrayHostWatcher::found() {
    // An answer may still be under way when the other route succeeds; this keeps hostAppeared() to
    // one emission.
    if (found_) {
        return;
    }
    found_ = true;
    deadline_->stop();
    xembedPoll_->stop();
    emit hostAppeared();
}

} // namespace lullwick
