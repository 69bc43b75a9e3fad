// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppLauncher.h"

#include <QStringList>

namespace lullwick {

/// A launcher for tests: records each path and answers with the result the test set.
class InMemoryAppLauncher final : public AppLauncher {
public:
    void launch(const QString& path, Done done) override {
        launched_ << path;
        done(result_);
    }
    void setResult(Result result) { result_ = result; }
    const QStringList& launched() const { return launched_; }

private:
    Result result_ = Result::started;
    QStringList launched_;
};

} // namespace lullwick
