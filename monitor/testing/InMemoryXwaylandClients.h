// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/workspace/xwayland/XwaylandClients.h"

#include <QHash>

namespace lullwick {

/// XWayland's answers kept in memory, for tests: `none` for anything not set.
class InMemoryXwaylandClients final : public XwaylandClients {
public:
    Windows ofProcess(qint32 processIdentifier) override;
    Windows ofAppId(const QString& appId) override;
    bool isLost() const override { return lost_; }

    void setProcess(qint32 processIdentifier, Windows windows);
    void setAppId(const QString& appId, Windows windows);
    /// While unsettled every answer is `unknown`, as before the first reading.
    void setSettled(bool settled) { settled_ = settled; }
    void setLost(bool lost) { lost_ = lost; }
    /// How many answers were asked for.
    int lookups() const { return lookups_; }

private:
    QHash<qint32, Windows> processes_;
    QHash<QString, Windows> appIds_;
    bool settled_ = true;
    bool lost_ = false;
    int lookups_ = 0;
};

} // namespace lullwick
