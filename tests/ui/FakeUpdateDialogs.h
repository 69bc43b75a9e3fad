// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <ui/updater/UpdateDialogs.h>

// Records which update window would have opened and lets the test close it.
class FakeUpdateDialogs : public lullwick::UpdateDialogs {
public:
    void showUpdateFound(const lullwick::AppcastItem& item, const QString&,
                         std::function<void(bool)> done) override {
        // Entries are appended in call order, so a test can compare the whole list; for version
        // 0.2.0 the entry is "found 0.2.0".
        shown << QStringLiteral("found ") + item.version;
        // The callback is kept instead of run, so the update code sees the window as open until
        // the test calls closeFound.
        closeFound = std::move(done);
    }
    void showUpToDate(const QString&, std::function<void()> done) override {
        shown << QStringLiteral("upToDate");
        close = std::move(done);
    }
    void showCheckFailed(const QString& message, std::function<void()> done) override {
        shown << QStringLiteral("failed");
        failure = message;
        close = std::move(done);
    }

    void raiseOpen() override { ++raised; }

    QStringList shown;
    int raised = 0;
    QString failure;
    std::function<void(bool)> closeFound;
    // Shared by the up-to-date and failed windows: the later one replaces the earlier callback.
    // Empty until one of them was shown.
    std::function<void()> close;
};
