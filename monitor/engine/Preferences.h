// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
// moc cannot parse the C++20 library headers the core pulls in, and needs none of them.
#ifndef Q_MOC_RUN
#include "core/AppRule.h"
#include "core/Instant.h"
#include "core/OtherAppsRule.h"
#endif

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace lullwick {

class DefaultsStore;

/// What the user decided: the per-app rules, the rule for other apps, the switch and the end
/// of a pause, loaded from the defaults store at creation and written back on every change.
/// Stored rules that cannot be read are never overwritten, and while they are unreadable
/// tidying stays off. A value changed in the file by hand while the program runs is taken as if
/// set here. Observers hear of a property only when its value changed.
class Preferences : public QObject {
    Q_OBJECT
public:
    /// The default keep-out rules of the installed apps, asked for on first run and by
    /// `addDefaultRules`.
    using InstalledDefaults = std::function<std::vector<AppRule>()>;

    /// When a first run's default rules are added.
    enum class FirstRunDefaults {
        /// As the preferences load.
        atLoad,
        /// At `addFirstRunDefaults`: the program reads the installed apps only after start.
        onRequest,
    };

    /// Loads everything; never fails. `defaults` must outlive the object.
    Preferences(DefaultsStore& defaults, InstalledDefaults installedDefaults,
                QObject* parent = nullptr);
    Preferences(DefaultsStore& defaults, InstalledDefaults installedDefaults,
                FirstRunDefaults firstRunDefaults, QObject* parent = nullptr);
    ~Preferences() override;

    /// The store the preferences live in, for what it says about saving them.
    DefaultsStore& defaults() const { return defaults_; }
    /// The stored "rules" or "otherApps" was present but could not be read, at load or after the
    /// file was changed by hand.
    bool hasUnreadableRules() const { return hasUnreadableRules_; }
    const std::vector<AppRule>& rules() const { return rules_; }
    const OtherAppsRule& otherApps() const { return otherApps_; }
    bool isEnabled() const { return isEnabled_; }
    std::optional<Instant> pausedUntil() const { return pausedUntil_; }
    /// An app playing sound or recording counts as in use; on unless the user turned it off.
    bool sparesAppsUsingSound() const { return sparesAppsUsingSound_; }
    /// While memory is short, idle apps ruled to quit are asked sooner; off unless switched on.
    bool quitsSoonerWhenMemoryIsShort() const { return quitsSoonerWhenMemoryIsShort_; }

    /// Each assignment stores the property, whether or not its value changed.
    void setRules(std::vector<AppRule> rules);
    void setOtherApps(const OtherAppsRule& otherApps);
    void setEnabled(bool isEnabled);
    void setSparesAppsUsingSound(bool spares);
    void setQuitsSoonerWhenMemoryIsShort(bool sooner);
    /// None ends the pause and removes the stored end.
    void setPausedUntil(std::optional<Instant> pausedUntil);

    /// Rules readable, switched on, and no pause in force at `at`.
    bool isTidyingActive(Instant at) const;
    /// The rules whose action is not `never`.
    std::int64_t tidyingRuleCount() const;

    /// Adds a rule for an app that has none. While other apps are not left alone, the new
    /// rule is `never`: the user picked the app to keep it out.
    void addRule(const AppRule& rule);
    /// Gives the app the action and the minutes (brought into 1...720), adding a rule when
    /// it has none; an existing rule keeps its name and its place.
    void setRule(const AppRule& app, AppRule::Action action, std::int64_t minutes);
    /// On a first run ("defaultRulesAdded" not yet stored, the rules readable) merges in the
    /// installed default rules and marks them added once the rules were saved; else nothing.
    void addFirstRunDefaults();
    /// Merges the installed default rules back in; "defaultRulesAdded" is left alone.
    void addDefaultRules();
    /// Removes the rules of the given apps and stores the rest, even when nothing matched.
    void removeRules(const std::set<std::string>& bundleIdentifiers);

    /// Write the rules or the rule for other apps; do nothing while the rules are unreadable.
    void saveRules();
    void saveOtherApps();

    /// `rules` ordered by name in the standard string order of the user's locale (numbers by
    /// value, case ignored); equal names keep their order.
    static std::vector<AppRule> sortRules(std::vector<AppRule> rules);

signals:
    void rulesChanged();
    void otherAppsChanged();
    void isEnabledChanged();
    void pausedUntilChanged();
    void sparesAppsUsingSoundChanged();
    void quitsSoonerWhenMemoryIsShortChanged();

private:
    void load();
    void takeChangeOutside(const QString& key);
    void takeRulesOutside();
    void assignRules(std::vector<AppRule> rules);
    void sortStored();

    DefaultsStore& defaults_;
    InstalledDefaults installedDefaults_;
    bool hasUnreadableRules_ = false;
    std::vector<AppRule> rules_;
    OtherAppsRule otherApps_{OtherAppsRule::Mode::leaveAlone, 5};
    bool isEnabled_ = true;
    bool sparesAppsUsingSound_ = true;
    bool quitsSoonerWhenMemoryIsShort_ = false;
    std::optional<Instant> pausedUntil_;
};

} // namespace lullwick
