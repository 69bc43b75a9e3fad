// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/system/CommandLine.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>

namespace lullwick {

/// Sends one request of the command line to the Lullwick that runs, without blocking.
class BusClient : public QObject {
    Q_OBJECT
public:
    struct Answer {
        /// 0 when done, 1 when the request failed or no Lullwick runs.
        int exitCode = 1;
        /// For standard output (the status line), ends with a line break when not empty.
        QString output;
        /// For standard error, in the user's language.
        QString error;
    };

    explicit BusClient(QDBusConnection bus, QObject* parent = nullptr);

    /// Sends `request` (one for which `isRequest()` holds); `done` is called once, later.
    void send(const CommandLine& request, std::function<void(const Answer&)> done);

private:
    QDBusConnection bus_;
};

} // namespace lullwick
