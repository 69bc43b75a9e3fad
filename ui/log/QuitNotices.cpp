// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/log/QuitNotices.h"

#include "monitor/defaults/DefaultsStore.h"
#include "monitor/engine/RizuLogStore.h"
#include "monitor/workspace/Workspace.h"
#include "ui/system/AppLauncher.h"
#include "ui/system/Notifier.h"

#include <QPointer>
#include <vector>

namespace lullwick {

namespace {

// True only when the action was a quit and the outcome says the app went, at once or after
// waiting. An entry with another outcome is passed over without being marked as told, so it can
// still become news if its outcome changes under the same id.
bool quitByLullwick(const RizuLogEntry& entry) {
    return entry.action == AppRule::Action::quit &&
           (entry.outcome == RizuOutcome::quit() ||
            entry.outcome == RizuOutcome::quitAfterWaiting());
}

} // namespace

QuitNotices::QuitNotices(RizuLogStore& log, DefaultsStore& defaults, const Workspace& workspace,
                         Notifier& notifier, AppLauncher* launcher, QObject* parent)
    : QObject(parent), log_(log), defaults_(defaults), workspace_(workspace), notifier_(notifier),
      launcher_(launcher) {
    // What the log held before is old news.
    for (const RizuLogEntry& entry : log_.log().entries) {
        // Takes in every id, whatever its outcome, so an entry already here that turns into a quit
        // later stays quiet too.
        told_.insert(entry.id.toString());
    }
    connect(&log_, &RizuLogStore::logChanged, this, &QuitNotices::logChanged);
}

bool QuitNotices::isOn(const DefaultsStore& defaults) {
    // Only a stored boolean false turns the notices off; a missing value or one of another type
    // reads as on.
    const QVariant stored = defaults.object(QString::fromLatin1(storageKey));
    return stored.typeId() != QMetaType::Bool || stored.toBool();
}

void QuitNotices::setOn(DefaultsStore& defaults, bool on) {
    defaults.setBool(QString::fromLatin1(storageKey), on);
}

void QuitNotices::logChanged() {
    std::set<std::string> present;
    std::vector<const RizuLogEntry*> news;
    for (const RizuLogEntry& entry : log_.log().entries) {
        std::string id = entry.id.toString();
        // The order matters: the id is inserted only for a quit, and `second` is false when it was
        // there already, so a log that changes five times still gives one notice per quit.
        if (quitByLullwick(entry) && told_.insert(id).second) {
            // These pointers lead into the log's list, which must stay unchanged until the last
            // loop is done with them.
            news.push_back(&entry);
        }
        // Ids of all entries belong here, not just of quits; otherwise the clean-up below would
        // forget the ids held since the start. The move comes last because the insertion above
        // still needs the string.
        present.insert(std::move(id));
    }
    // Entries gone from the log (cleared, or beyond its limit) are forgotten.
    std::erase_if(told_, [&present](const std::string& id) { return present.count(id) == 0; });
    // Checked only after the bookkeeping, so quits made while the switch is off count as told and
    // do not all pop up once it is turned on.
    if (!isOn(defaults_)) {
        return;
    }
    for (const RizuLogEntry* entry : news) {
        const QString bundleIdentifier = QString::fromStdString(entry->bundleIdentifier);
        Notifier::Notice notice;
        notice.summary = tr("%1 was quit").arg(QString::fromStdString(entry->appName));
        notice.body = entry->memoryWasShort
                          ? tr("Memory was short; it had not been used for %n min.", nullptr,
                               static_cast<int>(entry->idleMinutes))
                          : tr("Lullwick quit it after %n min unused.", nullptr,
                               static_cast<int>(entry->idleMinutes));
        Notifier::Chosen chosen;
        if (launcher_ != nullptr && workspace_.applicationLocation(bundleIdentifier)) {
            notice.actionLabel = tr("Reopen");
            // The choice may come long after this call, when the object is already gone; the
            // guarded pointer then makes it do nothing.
            chosen = [self = QPointer<QuitNotices>(this), bundleIdentifier] {
                if (self) {
                    self->reopen(bundleIdentifier);
                }
            };
        }
        notifier_.notify(notice, std::move(chosen));
    }
}

void QuitNotices::reopen(const QString& bundleIdentifier) {
    if (launcher_ == nullptr) {
        return;
    }
    // Looks the app up again rather than keeping the path from when the notice was made; if it is
    // no longer found, nothing is launched.
    if (const std::optional<QString> path = workspace_.applicationLocation(bundleIdentifier)) {
        // The Log says what became of it; a notice has nothing to add.
        launcher_->launch(*path, [](AppLauncher::Result) {});
    }
}

} // namespace lullwick
