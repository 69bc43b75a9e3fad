// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppIdentity.h"
#include "monitor/workspace/RunningApplication.h"

#include <QList>

namespace lullwick {

class InstanceModel;

/// One instance as the instance model keeps it: the windows of one app owned by one process, or
/// by one client whose process is not known (see `InstanceModel`). Its state is set by the model
/// between turns of the event loop; reading it costs nothing.
class WorkspaceInstance final : public RunningApplication {
public:
    WorkspaceInstance(InstanceModel* model, qint32 processIdentifier, QString appId,
                      std::optional<QString> displayName);

    bool isRegular() const override { return regular_; }
    std::optional<QString> bundleIdentifier() const override;
    std::optional<std::string_view> bundleIdentifierUtf8() const override;
    std::optional<QString> localizedName() const override { return displayName_; }
    qint32 processIdentifier() const override { return processIdentifier_; }
    bool isActive() const override { return active_; }
    bool isHidden() const override { return hidden_; }
    bool isTerminated() const override { return terminated_; }
    /// Asks the desktop to minimise each regular window; nothing once terminated.
    void hide() override;
    /// Asks each of its main windows (those not a dialog of another of its windows) to close;
    /// see `InstanceModel::terminate`.
    bool terminate() override;
    bool isAnsweringQuit() const override;

private:
    friend class InstanceModel;

    InstanceModel* model_;
    qint32 processIdentifier_;
    QString appId_;
    std::string appIdUtf8_;
    std::optional<QString> displayName_;
    /// How surely its ID names the app, as the window that named it told.
    AppIdentity::Strength strength_ = AppIdentity::Strength::raw;
    /// The client whose windows it holds, where its process is not known; 0 otherwise.
    quint64 client_ = 0;
    bool regular_ = false;
    bool active_ = false;
    bool hidden_ = false;
    bool terminated_ = false;
    /// In the model's list of instances changed by the update being applied, and among those
    /// that lost a window to another app in it.
    bool markedChanged_ = false;
    bool movedAway_ = false;
    QList<quint64> windows_;
    /// When it was last asked to quit, in the model's count of requests; 0 for never.
    quint64 quitRequest_ = 0;
};

} // namespace lullwick
