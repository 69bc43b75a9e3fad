// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/updater/FeedReader.h"

#include <QObject>
#include <memory>

namespace lullwick {

/// The network reader of the module installed beside the program, loaded at the first read:
/// most runs never read the feed, and the network libraries cost every start a millisecond.
class ModuleFeedReader : public FeedReader {
public:
    explicit ModuleFeedReader(QString modulePath = installedModulePath());
    ~ModuleFeedReader() override;

    /// A module that cannot be loaded makes the read unreachable, saying why; the next read
    /// tries again.
    void read(const FeedRequest& request, std::function<void(const FeedAnswer&)> done) override;

    /// The module's place relative to the running program, as installed and as built.
    static QString installedModulePath();
    /// The function the module exports, which returns a new reader.
    static constexpr const char* entryPoint = "lullwickCreateFeedReader";

private:
    QString modulePath_;
    std::unique_ptr<FeedReader> reader_;
    /// Ends a failure's answer still queued when the reader ends.
    QObject queued_;
};

} // namespace lullwick
