// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/updater/ModuleFeedReader.h"

#include <QCoreApplication>
#include <QLibrary>

namespace lullwick {

ModuleFeedReader::ModuleFeedReader(QString modulePath) : modulePath_(std::move(modulePath)) {}

// The module stays loaded: its reader's code must outlive the reader.
ModuleFeedReader::~ModuleFeedReader() = default;

QString ModuleFeedReader::installedModulePath() {
    // In plain bytes, so that a packager can find the place in the program.
    return QCoreApplication::applicationDirPath() +
           QLatin1StringView("/" LULLWICK_MODULE_DIR_FROM_BINARY "/lullwick-network.so");
}

void ModuleFeedReader::read(const FeedRequest& request,
                            std::function<void(const FeedAnswer&)> done) {
    if (!reader_) {
        QLibrary module(modulePath_);
        using Create = FeedReader* (*)();
        const auto create = reinterpret_cast<Create>(module.resolve(entryPoint));
        if (create == nullptr) {
            FeedAnswer answer;
            answer.outcome = FeedAnswer::Outcome::unreachable;
            answer.error = module.errorString();
            QMetaObject::invokeMethod(
                &queued_, [done = std::move(done), answer] { done(answer); }, Qt::QueuedConnection);
            return;
        }
        reader_.reset(create());
    }
    reader_->read(request, std::move(done));
}

} // namespace lullwick
