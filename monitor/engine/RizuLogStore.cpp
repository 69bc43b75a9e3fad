// SPDX-License-Identifier: GPL-3.0-or-later
#include "RizuLogStore.h"

#include "core/RizuLogStoredForm.h"
#include "core/StoredPreference.h"
#include "monitor/defaults/DefaultsStore.h"
#include "monitor/defaults/StoredValue.h"
#include "monitor/time/Clock.h"

#include <QByteArray>
#include <QString>
#include <utility>

namespace lullwick {

namespace {

// Holds the action log in memory and writes it whole under one key. Edits go through `change`,
// which applies them, saves and signals a difference; `appTerminated` skips that path because the
// log itself reports whether it changed. A log edited outside replaces the one in memory without
// being written back. While `hasUnreadableLog_` is set, `save` does nothing.
const QString logKey = QStringLiteral("rizuLog");

} // namespace

RizuLogStore::RizuLogStore(DefaultsStore& defaults, const Clock& clock, QObject* parent)
    : QObject(parent), defaults_(defaults), clock_(clock) {
    const auto stored =
        StoredPreference::decode<RizuLog>(toStoredRawValue(defaults_.object(logKey)));
    if (stored.ok()) {
        log_ = stored.value().value_or(RizuLog{});
        log_.markPendingUnchecked();
    } else {
        hasUnreadableLog_ = true;
    }
    // Stores the `unchecked` marks made above. The flag must be settled by now, as it is what
    // keeps an unreadable log from being overwritten.
    save();
    connect(&defaults_, &DefaultsStore::valueChangedOutside, this,
            &RizuLogStore::takeChangeOutside);
}

void RizuLogStore::takeChangeOutside(const QString& key) {
    if (key != logKey) {
        return;
    }
    const auto stored =
        StoredPreference::decode<RizuLog>(toStoredRawValue(defaults_.object(logKey)));
    const bool wasUnreadable = std::exchange(hasUnreadableLog_, !stored.ok());
    // Entries still pending are left so, since `resolve` can settle them during this run. An
    // unreadable value empties the log in memory.
    RizuLog taken = stored.ok() ? stored.value().value_or(RizuLog{}) : RizuLog{};
    if (!(taken == log_) || wasUnreadable != hasUnreadableLog_) {
        log_ = std::move(taken);
        emit logChanged();
    }
}

RizuLogStore::~RizuLogStore() = default;

// Saves even when `apply` did nothing, and before the signal. The copy taken first is what reveals
// a difference.
template <class Change> void RizuLogStore::change(Change&& apply) {
    const RizuLog before = log_;
    apply(log_);
    save();
    if (!(log_ == before)) {
        emit logChanged();
    }
}

void RizuLogStore::add(RizuLogEntry entry) {
    change([&](RizuLog& log) { log.add(std::move(entry)); });
}

void RizuLogStore::resolve(const Uuid& id, RizuOutcome outcome) {
    const Instant at = clock_.now();
    change([&](RizuLog& log) { log.resolve(id, outcome, at); });
}

void RizuLogStore::appTerminated(std::string_view bundleIdentifier) {
    if (log_.appTerminated(bundleIdentifier, clock_.now())) {
        save();
        emit logChanged();
    }
}

void RizuLogStore::clear() {
    change([](RizuLog& log) { log.clear(); });
}

void RizuLogStore::resetFreed() {
    change([](RizuLog& log) { log.resetFreed(); });
}

void RizuLogStore::save() {
    if (hasUnreadableLog_) {
        return;
    }
    const std::string bytes = StoredForm<RizuLog>::encode(log_);
    defaults_.setObject(logKey, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

} // namespace lullwick
