// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/workspace/RunningApplication.h"

#include <QPointer>
#include <memory>

namespace lullwick {

class InMemoryWorkspace;

/// A running application for tests, kept by an InMemoryWorkspace. Its state is set by the test
/// and by the requests it gets: a hide it follows takes effect at once; a quit request is
/// answered as set, and the app ends only when the test ends it or, with
/// setQuitsOnTerminate(true), on the next turn of the event loop.
class InMemoryRunningApplication : public RunningApplication,
                                   public std::enable_shared_from_this<InMemoryRunningApplication> {
public:
    InMemoryRunningApplication(std::optional<QString> bundleIdentifier,
                               std::optional<QString> localizedName, qint32 processIdentifier,
                               bool regular = true);

    bool isRegular() const override { return regular_; }
    std::optional<QString> bundleIdentifier() const override { return bundleIdentifier_; }
    std::optional<std::string_view> bundleIdentifierUtf8() const override {
        return bundleIdentifierUtf8_;
    }
    std::optional<QString> localizedName() const override { return localizedName_; }
    qint32 processIdentifier() const override { return processIdentifier_; }
    bool isActive() const override { return active_; }
    bool isHidden() const override { return hidden_; }
    bool isTerminated() const override { return terminated_; }
    /// Counted; when the app follows hides it is hidden at once, and if it was in front its
    /// workspace reports it deactivated on the next turn of the event loop.
    void hide() override;
    /// Counted; answers whether the request is delivered (true unless set otherwise).
    bool terminate() override;
    bool isAnsweringQuit() const override { return answeringQuit_; }

    void setRegular(bool regular) { regular_ = regular; }
    void setLocalizedName(std::optional<QString> name) { localizedName_ = std::move(name); }
    /// Changes the state alone, with no report: the workspace's activate() and end() report.
    void setActive(bool active) { active_ = active; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    void setTerminated(bool terminated) { terminated_ = terminated; }

    /// Whether hide requests take effect (default true).
    void setFollowsHide(bool follows) { followsHide_ = follows; }
    /// What terminate() answers (default true).
    void setTerminateDelivered(bool delivered) { terminateDelivered_ = delivered; }
    /// Whether a delivered quit request ends the app, on the next turn of the event loop
    /// through its workspace (default false: the app stays until the test ends it).
    void setQuitsOnTerminate(bool quits) { quitsOnTerminate_ = quits; }
    /// Whether the app shows a question about the last quit request (default false).
    void setAnsweringQuit(bool answering) { answeringQuit_ = answering; }

    int hideRequests() const { return hideRequests_; }
    int terminateRequests() const { return terminateRequests_; }

private:
    friend class InMemoryWorkspace;

    std::optional<QString> bundleIdentifier_;
    std::optional<std::string> bundleIdentifierUtf8_;
    std::optional<QString> localizedName_;
    qint32 processIdentifier_;
    bool regular_;
    bool active_ = false;
    bool hidden_ = false;
    bool terminated_ = false;
    bool followsHide_ = true;
    bool terminateDelivered_ = true;
    bool quitsOnTerminate_ = false;
    bool answeringQuit_ = false;
    int hideRequests_ = 0;
    int terminateRequests_ = 0;
    QPointer<InMemoryWorkspace> workspace_;
};

} // namespace lullwick
