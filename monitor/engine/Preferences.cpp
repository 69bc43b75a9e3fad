// SPDX-License-Identifier: GPL-3.0-or-later
#include "Preferences.h"

#include "core/AppRuleStoredForm.h"
#include "core/OtherAppsRuleStoredForm.h"
#include "core/Pause.h"
#include "core/ProtectedApps.h"
#include "core/StoredPreference.h"
#include "monitor/defaults/DefaultsStore.h"
#include "monitor/defaults/StoredValue.h"

#include <QByteArray>
#include <QCollator>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <numeric>

namespace lullwick {

namespace {

// Keeps the user's settings in memory and mirrors them in the `DefaultsStore`. Construction loads
// the members, may merge in the first-run rules and only then starts listening to the store. After
// that, setters change a member, write it and signal a difference, while `takeChangeOutside`
// copies a value from the store into its member and writes nothing back. `hasUnreadableRules_`
// ties the two rule values together: while either cannot be decoded, neither is written and
// tidying is off.
const QString rulesKey = QStringLiteral("rules");
const QString otherAppsKey = QStringLiteral("otherApps");
const QString enabledKey = QStringLiteral("enabled");
const QString pausedUntilKey = QStringLiteral("pausedUntil");
const QString defaultRulesAddedKey = QStringLiteral("defaultRulesAdded");
const QString sparesAppsUsingSoundKey = QStringLiteral("sparesAppsUsingSound");
const QString quitsSoonerWhenMemoryIsShortKey = QStringLiteral("quitsSoonerWhenMemoryIsShort");

// Used both when "otherApps" is absent and when it cannot be decoded; only `hasUnreadableRules_`
// tells the two cases apart.
const OtherAppsRule fallbackOtherApps{OtherAppsRule::Mode::leaveAlone, 5};

// The explicit size keeps zero bytes inside the text, and the result owns a copy, so a temporary
// string may be passed.
QByteArray toData(const std::string& bytes) {
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

Preferences::Preferences(DefaultsStore& defaults, InstalledDefaults installedDefaults,
                         QObject* parent)
    : Preferences(defaults, std::move(installedDefaults), FirstRunDefaults::atLoad, parent) {}

Preferences::Preferences(DefaultsStore& defaults, InstalledDefaults installedDefaults,
                         FirstRunDefaults firstRunDefaults, QObject* parent)
    : QObject(parent), defaults_(defaults), installedDefaults_(std::move(installedDefaults)) {
    // Must come first: `addFirstRunDefaults` merges into the loaded `rules_` and relies on
    // `hasUnreadableRules_`.
    load();
    if (firstRunDefaults == FirstRunDefaults::atLoad) {
        addFirstRunDefaults();
    }
    connect(&defaults_, &DefaultsStore::valueChangedOutside, this, &Preferences::takeChangeOutside);
}

// Each branch sets its member before it signals, so a slot already reads the new value. Keys
// without a branch, "defaultRulesAdded" among them, are ignored here; that flag is read from the
// store when it is needed.
void Preferences::takeChangeOutside(const QString& key) {
    const auto take = [this](bool& field, bool value, void (Preferences::*changed)()) {
        if (field != value) {
            field = value;
            emit(this->*changed)();
        }
    };
    if (key == enabledKey) {
        take(isEnabled_, defaults_.boolValue(enabledKey), &Preferences::isEnabledChanged);
    } else if (key == sparesAppsUsingSoundKey) {
        take(sparesAppsUsingSound_, defaults_.boolValue(sparesAppsUsingSoundKey),
             &Preferences::sparesAppsUsingSoundChanged);
    } else if (key == quitsSoonerWhenMemoryIsShortKey) {
        take(quitsSoonerWhenMemoryIsShort_, defaults_.boolValue(quitsSoonerWhenMemoryIsShortKey),
             &Preferences::quitsSoonerWhenMemoryIsShortChanged);
    } else if (key == pausedUntilKey) {
        const StoredRawValue pause = toStoredRawValue(defaults_.object(pausedUntilKey));
        // A missing value or one that is not a date gives no end, so deleting the key by hand ends
        // the pause.
        const auto* date = std::get_if<RawValue::Date>(&pause);
        const std::optional<Instant> pausedUntil =
            date != nullptr ? std::optional(date->at) : std::nullopt;
        if (pausedUntil != pausedUntil_) {
            pausedUntil_ = pausedUntil;
            emit pausedUntilChanged();
        }
    } else if (key == rulesKey || key == otherAppsKey) {
        takeRulesOutside();
    }
}

// As at load: what cannot be read stops tidying and is never written over.
void Preferences::takeRulesOutside() {
    const auto rules = StoredPreference::decode<std::vector<AppRule>>(
        toStoredRawValue(defaults_.object(rulesKey)));
    const auto otherApps =
        StoredPreference::decode<OtherAppsRule>(toStoredRawValue(defaults_.object(otherAppsKey)));
    // Remembered so that a change in readability alone is still signalled. With rules [A] in
    // memory and only "otherApps" turning unreadable, `taken` is again [A], yet `rulesChanged`
    // must go out because tidying has just stopped.
    const bool wasUnreadable = hasUnreadableRules_;
    hasUnreadableRules_ = !rules.ok() || !otherApps.ok();
    const OtherAppsRule other =
        otherApps.ok() ? otherApps.value().value_or(fallbackOtherApps) : fallbackOtherApps;
    const bool otherChanged = !(other == otherApps_);
    // Set before `assignRules` signals, so a slot on `rulesChanged` sees both new values and the
    // new flag together.
    otherApps_ = other;
    std::vector<AppRule> taken =
        rules.ok() ? rules.value().value_or(std::vector<AppRule>{}) : std::vector<AppRule>{};
    if (taken != rules_) {
        // Not `setRules`, which would write the value just read back to the store.
        assignRules(std::move(taken));
    } else if (wasUnreadable != hasUnreadableRules_) {
        emit rulesChanged();
    }
    if (otherChanged) {
        emit otherAppsChanged();
    }
}

Preferences::~Preferences() = default;

void Preferences::load() {
    pausedUntil_.reset();
    // Registered before the first `boolValue`, so that a switch never stored reads as its default:
    // enabled and sparing apps with sound, but not quitting sooner.
    defaults_.registerDefaults({{enabledKey, true},
                                {sparesAppsUsingSoundKey, true},
                                {quitsSoonerWhenMemoryIsShortKey, false}});
    isEnabled_ = defaults_.boolValue(enabledKey);
    sparesAppsUsingSound_ = defaults_.boolValue(sparesAppsUsingSoundKey);
    quitsSoonerWhenMemoryIsShort_ = defaults_.boolValue(quitsSoonerWhenMemoryIsShortKey);

    const StoredRawValue pause = toStoredRawValue(defaults_.object(pausedUntilKey));
    if (const auto* date = std::get_if<RawValue::Date>(&pause)) {
        pausedUntil_ = date->at;
    }

    const auto rules = StoredPreference::decode<std::vector<AppRule>>(
        toStoredRawValue(defaults_.object(rulesKey)));
    rules_ = rules.ok() ? rules.value().value_or(std::vector<AppRule>{}) : std::vector<AppRule>{};

    const auto otherApps =
        StoredPreference::decode<OtherAppsRule>(toStoredRawValue(defaults_.object(otherAppsKey)));
    // An unreadable "otherApps" sets the flag whatever became of the rules, hence the early
    // return. The assignment at the end covers the case where only the rules failed; `rules_` is
    // then empty.
    if (!otherApps.ok()) {
        otherApps_ = fallbackOtherApps;
        hasUnreadableRules_ = true;
        return;
    }
    otherApps_ = otherApps.value().value_or(fallbackOtherApps);

    hasUnreadableRules_ = !rules.ok();
}

void Preferences::addFirstRunDefaults() {
    // With unreadable rules `setRules` would save nothing, and the question about the last write
    // below would be answered for some other write.
    if (hasUnreadableRules_ || defaults_.boolValue(defaultRulesAddedKey)) {
        return;
    }
    // Sorted before the one write, which would otherwise be two.
    setRules(sortRules(ProtectedApps::addingInstalledDefaults(installedDefaults_(), rules_)));
    // Marked done only with the rules on disk, or held to reach it in the same write; otherwise
    // the next start tries again.
    if (defaults_.lastWriteSaved() || defaults_.lastWriteHeld()) {
        defaults_.setBool(defaultRulesAddedKey, true);
    }
}

// Changes memory only. `setRules` adds the write, and `takeRulesOutside` relies on there being
// none.
void Preferences::assignRules(std::vector<AppRule> rules) {
    if (rules == rules_) {
        return;
    }
    rules_ = std::move(rules);
    emit rulesChanged();
}

// Signals before it writes, unlike the other setters. `saveRules` encodes the member, not the
// argument, so if a slot sets rules again, the outer call still stores the newest list.
void Preferences::setRules(std::vector<AppRule> rules) {
    assignRules(std::move(rules));
    saveRules();
}

void Preferences::setOtherApps(const OtherAppsRule& otherApps) {
    // Compared before the assignment, which would make the two equal. The write does not depend on
    // the result: choosing the fallback value on a fresh start stores it without a signal.
    const bool changed = !(otherApps == otherApps_);
    otherApps_ = otherApps;
    saveOtherApps();
    if (changed) {
        emit otherAppsChanged();
    }
}

void Preferences::setEnabled(bool isEnabled) {
    const bool changed = isEnabled != isEnabled_;
    isEnabled_ = isEnabled;
    defaults_.setBool(enabledKey, isEnabled);
    if (changed) {
        emit isEnabledChanged();
    }
}

void Preferences::setSparesAppsUsingSound(bool spares) {
    const bool changed = spares != sparesAppsUsingSound_;
    sparesAppsUsingSound_ = spares;
    defaults_.setBool(sparesAppsUsingSoundKey, spares);
    if (changed) {
        emit sparesAppsUsingSoundChanged();
    }
}

void Preferences::setQuitsSoonerWhenMemoryIsShort(bool sooner) {
    const bool changed = sooner != quitsSoonerWhenMemoryIsShort_;
    quitsSoonerWhenMemoryIsShort_ = sooner;
    defaults_.setBool(quitsSoonerWhenMemoryIsShortKey, sooner);
    if (changed) {
        emit quitsSoonerWhenMemoryIsShortChanged();
    }
}

void Preferences::setPausedUntil(std::optional<Instant> pausedUntil) {
    const bool changed = pausedUntil != pausedUntil_;
    pausedUntil_ = pausedUntil;
    // An invalid `QVariant` stands for no value, so the next load finds no date and no pause.
    defaults_.setObject(pausedUntilKey,
                        pausedUntil ? toVariant(RawValue::Date{*pausedUntil}) : QVariant());
    if (changed) {
        emit pausedUntilChanged();
    }
}

// Nothing in this class clears an end that has passed, so `pausedUntil_` may lie before `at`; the
// comparison is made afresh at each call.
bool Preferences::isTidyingActive(Instant at) const {
    return !hasUnreadableRules_ && isEnabled_ && !Pause::isPaused(pausedUntil_, at);
}

std::int64_t Preferences::tidyingRuleCount() const {
    return std::count_if(rules_.begin(), rules_.end(),
                         [](const AppRule& rule) { return rule.action != AppRule::Action::never; });
}

void Preferences::addRule(const AppRule& rule) {
    const bool exists = std::any_of(rules_.begin(), rules_.end(), [&](const AppRule& existing) {
        return existing.bundleIdentifier == rule.bundleIdentifier;
    });
    if (exists) {
        return;
    }
    AppRule added = rule;
    // Only the action is replaced: a `hide` candidate of 5 minutes becomes `never` and keeps its
    // 5.
    if (otherApps_.mode != OtherAppsRule::Mode::leaveAlone) {
        added.action = AppRule::Action::never;
    }
    // Works on a copy because `assignRules` compares with `rules_`; a change made in place would
    // look like no change and send no signal.
    std::vector<AppRule> rules = rules_;
    rules.push_back(std::move(added));
    setRules(std::move(rules));
    // A second pass that may signal again. Adding Files to [Alpha, Mail] first stores [Alpha,
    // Mail, Files], then [Alpha, Files, Mail].
    sortStored();
}

// Takes only the ID and the name from `app`; its own action and minutes are ignored. Minutes of 0
// become 1, and 1000 become 720.
void Preferences::setRule(const AppRule& app, AppRule::Action action, std::int64_t minutes) {
    const std::int64_t clamped = AppRule::clampMinutes(minutes);
    std::vector<AppRule> rules = rules_;
    const auto existing = std::find_if(rules.begin(), rules.end(), [&](const AppRule& rule) {
        return rule.bundleIdentifier == app.bundleIdentifier;
    });
    if (existing != rules.end()) {
        existing->action = action;
        existing->minutes = clamped;
        // No sorting here: the name is untouched, so the order by name cannot have changed.
        setRules(std::move(rules));
        return;
    }
    rules.emplace_back(app.bundleIdentifier, app.name, action, clamped);
    setRules(std::move(rules));
    sortStored();
}

void Preferences::addDefaultRules() {
    // Merges into the current rules. The sort follows as a separate step, so observers may hear
    // twice.
    setRules(ProtectedApps::addingInstalledDefaults(installedDefaults_(), rules_));
    sortStored();
}

void Preferences::removeRules(const std::set<std::string>& bundleIdentifiers) {
    std::vector<AppRule> rules;
    rules.reserve(rules_.size());
    // Copies the survivors in their present order, so a sorted list stays sorted without another
    // pass.
    std::copy_if(rules_.begin(), rules_.end(), std::back_inserter(rules), [&](const AppRule& rule) {
        return bundleIdentifiers.count(rule.bundleIdentifier) == 0;
    });
    setRules(std::move(rules));
}

// On a list already in order this sends no signal but still writes.
void Preferences::sortStored() {
    setRules(sortRules(rules_));
}

void Preferences::saveRules() {
    // The flag covers both keys, so an unreadable "otherApps" also holds back readable rules.
    // After construction only `takeRulesOutside` can lift it, once both values decode.
    if (hasUnreadableRules_) {
        return;
    }
    defaults_.setObject(rulesKey, toData(StoredForm<std::vector<AppRule>>::encode(rules_)));
}

void Preferences::saveOtherApps() {
    if (hasUnreadableRules_) {
        return;
    }
    defaults_.setObject(otherAppsKey, toData(StoredForm<OtherAppsRule>::encode(otherApps_)));
}

std::vector<AppRule> Preferences::sortRules(std::vector<AppRule> rules) {
    // The C locale compares code points and ignores numeric mode; the standard order of an
    // unset locale is the neutral one.
    QLocale locale;
    if (locale.language() == QLocale::C) {
        locale = QLocale(QLocale::English);
    }
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Converted once per rule, since the sort compares each name several times.
    std::vector<QString> names;
    names.reserve(rules.size());
    for (const AppRule& rule : rules) {
        names.push_back(QString::fromStdString(rule.name));
    }
    // Sorts positions instead of rules, so `names` and `rules` keep matching indexes. For "App
    // 10", "app 2" and "Zed" the order becomes 1, 0, 2, because 2 counts as less than 10.
    std::vector<std::size_t> order(rules.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return collator.compare(names[a], names[b]) < 0;
    });
    std::vector<AppRule> sorted;
    sorted.reserve(rules.size());
    for (std::size_t index : order) {
        // Each index occurs once in `order`, so no rule is moved from twice.
        sorted.push_back(std::move(rules[index]));
    }
    return sorted;
}

} // namespace lullwick
