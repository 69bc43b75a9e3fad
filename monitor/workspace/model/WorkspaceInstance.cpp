// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkspaceInstance.h"

#include "InstanceModel.h"

namespace lullwick {

// Answers identity questions from stored fields and passes every action to the model, which holds
// the windows, as long as there is a model and the instance has not terminated. The UTF-8 copy is
// made from the `appId_` member, not the moved-from argument, so `appId_` must stay declared
// before `appIdUtf8_`.
WorkspaceInstance::WorkspaceInstance(InstanceModel* model, qint32 processIdentifier, QString appId,
                                     std::optional<QString> displayName)
    : model_(model), processIdentifier_(processIdentifier), appId_(std::move(appId)),
      appIdUtf8_(appId_.toStdString()), displayName_(std::move(displayName)) {}

std::optional<QString> WorkspaceInstance::bundleIdentifier() const {
    if (appId_.isEmpty()) {
        return std::nullopt;
    }
    return appId_;
}

// The view points into this object's own string, so it must not outlive the instance.
std::optional<std::string_view> WorkspaceInstance::bundleIdentifierUtf8() const {
    if (appId_.isEmpty()) {
        return std::nullopt;
    }
    return appIdUtf8_;
}

void WorkspaceInstance::hide() {
    if (model_ != nullptr && !terminated_) {
        model_->hide(*this);
    }
}

bool WorkspaceInstance::terminate() {
    // False tells the caller that no quit request was delivered.
    if (model_ == nullptr || terminated_) {
        return false;
    }
    return model_->terminate(*this);
}

bool WorkspaceInstance::isAnsweringQuit() const {
    // The null test comes first because the last operand dereferences the model.
    return model_ != nullptr && !terminated_ && model_->isAnsweringQuit(*this);
}

} // namespace lullwick
