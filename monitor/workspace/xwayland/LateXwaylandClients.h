// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "XwaylandClients.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

namespace lullwick {

/// The session's XWayland, connected to only while its server runs. GNOME and wlroots start
/// XWayland when the first client connects, so connecting at start would start a server
/// nobody asked for. An app is only quit after minutes of disuse, far longer than the wait
/// between looks, so its windows are read by the time a close is asked for. A server that
/// went away is looked for again at the next question, since compositors restart a crashed
/// one; until its windows are read the answers are `unknown`, and no close goes.
class LateXwaylandClients final : public QObject, public XwaylandClients {
    Q_OBJECT
public:
    using IsRunning = std::function<bool()>;
    using Connect = std::function<std::unique_ptr<XwaylandClients>()>;

    LateXwaylandClients(IsRunning isRunning, Connect open,
                        std::chrono::milliseconds lookEvery = std::chrono::seconds(30),
                        QObject* parent = nullptr);

    /// Whether an XWayland serving `display` (as in $DISPLAY) runs: its process names the
    /// display on its command line.
    static bool isServing(const QString& display);

    Windows ofProcess(qint32 processIdentifier) override;
    Windows ofAppId(const QString& appId) override;
    bool isLost() const override { return false; }

    /// Whether a connection is open now.
    bool isConnected() const { return connected_ != nullptr; }

private:
    /// Opens a connection when the server runs, and looks again later while none is open;
    /// whether one is open afterwards.
    bool look();
    Windows ask(const std::function<Windows(XwaylandClients&)>& question);

    IsRunning isRunning_;
    Connect connect_;
    std::unique_ptr<XwaylandClients> connected_;
    QTimer looks_;
};

} // namespace lullwick
