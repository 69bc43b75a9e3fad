// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <chrono>
#include <functional>

class QTimer;

namespace lullwick {

/// Finds out whether the desktop has a tray to show Lullwick's item in: a StatusNotifierItem
/// host (`org.kde.StatusNotifierWatcher` on the session bus, with a host registered) or an X11
/// tray (XEmbed). Qt decides once, when the first tray icon is made, whether it speaks
/// StatusNotifierItem, and never again; so the icon is made only once this says a host is
/// there. Nothing here blocks: the bus is asked asynchronously and watched for changes.
class TrayHostWatcher : public QObject {
    Q_OBJECT
public:
    /// How long a desktop that is still starting gets before the no-tray notice shows.
    static constexpr std::chrono::milliseconds standardWait{5000};

    /// `xembedHost` tells whether an X11 tray runs now; empty when the display is no X11 one.
    TrayHostWatcher(QDBusConnection bus, std::function<bool()> xembedHost,
                    std::chrono::milliseconds wait = standardWait, QObject* parent = nullptr);
    ~TrayHostWatcher() override;

    /// Asks the X11 tray selection of the display Qt opened; empty when Qt runs on no X11 one.
    static std::function<bool()> xembedHostOfApplicationDisplay();

    /// Starts looking; the answer comes as one of the signals, never before this returns.
    void start();
    bool hasHost() const { return found_; }

signals:
    /// A tray host is there; sent once, also long after the wait.
    void hostAppeared();
    /// None came within the wait; sent once. `hostAppeared` may still follow.
    void noHostInTime();

private slots:
    void askWatcher();
    void onHostRegistered();

private:
    void found();

    QDBusConnection bus_;
    std::function<bool()> xembedHost_;
    std::chrono::milliseconds wait_;
    QTimer* deadline_;
    QTimer* xembedPoll_;
    bool found_ = false;
    bool started_ = false;
};

} // namespace lullwick
