// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/workspace/RunningApplication.h"

#include <QList>
#include <xcb/xcb.h>

namespace lullwick {

class X11Workspace;

/// One instance as the X11 workspace sees it: the windows of one app ID owned by one process, or
/// by one client whose process is not known. Its state is set by the workspace between turns of
/// the event loop; reading it costs nothing.
class X11RunningApplication final : public RunningApplication {
public:
    X11RunningApplication(X11Workspace* workspace, qint32 processIdentifier, QString appId,
                          std::optional<QString> displayName);

    bool isRegular() const override { return regular_; }
    std::optional<QString> bundleIdentifier() const override;
    std::optional<QString> localizedName() const override { return displayName_; }
    qint32 processIdentifier() const override { return processIdentifier_; }
    bool isActive() const override { return active_; }
    bool isHidden() const override { return hidden_; }
    bool isTerminated() const override { return terminated_; }
    /// Asks the window manager to minimise each regular window; nothing once terminated.
    void hide() override;
    /// Sends WM_DELETE_WINDOW to each window that takes it; false when none does, the instance
    /// ended, it is Lullwick's own process or the display is gone.
    bool terminate() override;

private:
    friend class X11Workspace;

    X11Workspace* workspace_;
    qint32 processIdentifier_;
    QString appId_;
    std::optional<QString> displayName_;
    bool regular_ = false;
    bool active_ = false;
    bool hidden_ = false;
    bool terminated_ = false;
    QList<xcb_window_t> windows_;
};

} // namespace lullwick
