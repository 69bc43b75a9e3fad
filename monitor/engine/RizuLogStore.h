// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
// moc cannot parse the C++20 library headers the core pulls in, and needs none of them.
#ifndef Q_MOC_RUN
#include "core/RizuLog.h"
#endif

#include <string_view>

namespace lullwick {

class Clock;
class DefaultsStore;

/// The log of actions, kept under "rizuLog" and written after every change. A stored log that
/// cannot be read is never overwritten: the store then works on an empty log in memory only. A
/// log changed in the file by hand while the program runs is taken as it is found.
/// Observers hear of `log` only when it changed.
class RizuLogStore : public QObject {
    Q_OBJECT
public:
    /// Loads the log, turns entries left pending by the last run into `unchecked` and writes
    /// the log back at once. Never fails. `defaults` and `clock` must outlive the object.
    RizuLogStore(DefaultsStore& defaults, const Clock& clock, QObject* parent = nullptr);
    ~RizuLogStore() override;

    const RizuLog& log() const { return log_; }
    /// The stored "rizuLog" was present but could not be read, at load or after the file was
    /// changed by hand.
    bool hasUnreadableLog() const { return hasUnreadableLog_; }

    /// Puts the entry first (dropping the oldest beyond the limit) and saves.
    void add(RizuLogEntry entry);
    /// Settles the entry with `id` at the current instant and saves, even when no entry has
    /// that id.
    void resolve(const Uuid& id, RizuOutcome outcome);
    /// Credits the app's recent quit, if any, and saves only when that changed something.
    void appTerminated(std::string_view bundleIdentifier);
    /// Removes the entries, keeping the freed total, and saves.
    void clear();
    /// Sets the freed total back to nothing, keeping the entries, and saves.
    void resetFreed();
    /// Writes the whole log; does nothing while the stored log is unreadable.
    void save();

signals:
    /// Also when the stored log became unreadable or readable again.
    void logChanged();

private:
    template <class Change> void change(Change&& apply);
    void takeChangeOutside(const QString& key);

    DefaultsStore& defaults_;
    const Clock& clock_;
    RizuLog log_;
    bool hasUnreadableLog_ = false;
};

} // namespace lullwick
