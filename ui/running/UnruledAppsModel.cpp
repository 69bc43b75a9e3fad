// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/running/UnruledAppsModel.h"

#include "monitor/engine/AppMonitor.h"
#include "monitor/engine/Preferences.h"
#include "monitor/engine/RunningApps.h"
#include "monitor/workspace/Workspace.h"
#include "ui/apps/RuleDrafts.h"
#include "ui/running/RunningText.h"
#include "ui/settings/TabSymbols.h"

#include <QHash>
#include <algorithm>
#include <unordered_map>
#include <utility>

namespace lullwick {

namespace {

// Keeps one row per listed app, with its caption, action and minutes worked out from the
// preferences, the monitor and the workspace. setApps rebuilds the rows only when the list
// differs; refresh recomputes them all and reports those that changed. The user's choices go to
// the preferences, and refresh reads the outcome back into the rows. rows_ and icons_ share their
// indexes, so they are replaced together.
struct Seen {
    bool front = false;
    bool hidden = false;
};

} // namespace

UnruledAppsModel::UnruledAppsModel(Preferences& preferences, const AppMonitor& monitor,
                                   const Workspace& workspace,
                                   std::function<void(const std::string&)> onAdd, QObject* parent)
    : QAbstractListModel(parent), preferences_(preferences), monitor_(monitor),
      workspace_(workspace), onAdd_(std::move(onAdd)) {}

int UnruledAppsModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant UnruledAppsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const Row& shown = row(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return QString::fromStdString(shown.app.name);
    case Qt::DecorationRole:
        return icon(index.row());
    case Qt::ToolTipRole:
    case captionRole:
        return shown.caption;
    case hasOwnRuleRole:
        return shown.ownAction.has_value();
    default:
        return {};
    }
}

void UnruledAppsModel::setApps(const std::vector<AppRule>& listed) {
    // Order counts as well: the same apps in another order are a new list.
    bool same = listed.size() == rows_.size();
    for (std::size_t i = 0; same && i < listed.size(); ++i) {
        same = listed[i] == rows_[i].app;
    }
    if (same) {
        // No reset here, since on a reset views drop their open editors, and the user's focus with
        // them.
        refresh();
        return;
    }
    // Minutes typed for an app without a rule live only in its row. They are carried over by
    // identifier, as positions may shift; those of an app no longer listed are dropped.
    std::unordered_map<std::string, std::int64_t> drafts;
    for (const Row& old : rows_) {
        if (old.draftMinutes) {
            drafts.emplace(old.app.bundleIdentifier, *old.draftMinutes);
        }
    }
    beginResetModel();
    rows_.clear();
    rows_.reserve(listed.size());
    for (const AppRule& app : listed) {
        Row added{app,          QString::fromStdString(app.bundleIdentifier),
                  std::nullopt, app.minutes,
                  std::nullopt, QString()};
        if (const auto draft = drafts.find(app.bundleIdentifier); draft != drafts.end()) {
            added.draftMinutes = draft->second;
        }
        rows_.push_back(std::move(added));
    }
    // Emptied to match the new rows; each icon is fetched again when first asked for.
    icons_.assign(rows_.size(), std::nullopt);
    // Filled before the views hear of the new rows, so none of them shows an empty one.
    refresh();
    endResetModel();
}

void UnruledAppsModel::refresh() {
    if (rows_.empty()) {
        return;
    }
    // One look at each source for all rows: the rows are many and the sources the same.
    const std::vector<AppRule>& rules = preferences_.rules();
    // Keys and pointers borrow from `rules`, so this table must not outlive it. If two rules share
    // an identifier, the first one counts.
    std::unordered_map<std::string_view, const AppRule*> own;
    own.reserve(rules.size());
    for (const AppRule& rule : rules) {
        own.try_emplace(rule.bundleIdentifier, &rule);
    }
    QHash<QString, Seen> seen;
    seen.reserve(static_cast<qsizetype>(rows_.size()));
    for (const RunningApplicationPtr& running : workspace_.runningApplications()) {
        if (const std::optional<QString> identifier = running->bundleIdentifier()) {
            // When several running instances share an identifier, the first one decides whether
            // the app is in front or hidden.
            if (!seen.contains(*identifier)) {
                seen.insert(*identifier, Seen{running->isActive(), running->isHidden()});
            }
        }
    }
    // Taken once, so that all captions speak of the same moment.
    const Instant now = monitor_.now();
    const OtherAppsRule& otherApps = preferences_.otherApps();
    const RunningText::TidyingState state{otherApps, preferences_.isEnabled(),
                                          preferences_.isTidyingActive(now)};

    int firstChanged = -1;
    // Reports a run of neighbouring changed rows with one signal. `end` is the row after the run:
    // if rows 2 to 4 changed and row 5 did not, report(5) emits 2 to 4. Without an open run it
    // does nothing.
    const auto report = [this, &firstChanged](int end) {
        if (firstChanged >= 0) {
            emit dataChanged(index(firstChanged), index(end - 1));
            firstChanged = -1;
        }
    };
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        Row& shown = rows_[i];
        const auto found = own.find(shown.app.bundleIdentifier);
        const std::optional<AppRule> ownRule =
            found != own.end() ? std::optional<AppRule>(*found->second) : std::nullopt;
        QString caption;
        // An app missing from the table counts as neither in front nor hidden.
        const Seen app = seen.value(shown.identifier);
        // The first state that holds gives the caption: a running command, then an unanswered quit
        // request, then the app's own rule, and only then sound or time unused.
        if (monitor_.isRunningCommand(shown.app.bundleIdentifier)) {
            caption = RunningText::commandStatus();
        } else if (monitor_.isAwaitingAnswer(shown.app.bundleIdentifier)) {
            caption = RunningText::awaitingAnswerStatus();
        } else if (ownRule) {
            // A rule just given here says when it acts: a full period from when it was set,
            // which may lie after the last tick.
            const std::optional<Instant> actsAt = monitor_.actsAt(shown.app.bundleIdentifier);
            const bool hiddenAlready = app.hidden && ownRule->action == AppRule::Action::hide;
            // A countdown needs a time to act, active tidying, an app not in front and something
            // left to do. The cap keeps a rule set after `now` from showing more than its period:
            // with a limit of 600 seconds, set 20 seconds later, it would otherwise read "in 11
            // min".
            caption = actsAt && state.isTidyingActive && !app.front && !hiddenAlready
                          ? RunningText::ownRuleCountdown(
                                ownRule->action, std::min(*actsAt - now, ownRule->idleLimit()))
                          : RunningText::ownRuleCaption(ownRule->action);
        } else {
            const Duration unused =
                now - monitor_.clock().idleSince(shown.app.bundleIdentifier, now);
            const AudioUse sound = monitor_.audioUse(shown.app.bundleIdentifier);
            // Sound keeps the app in use, so there is no countdown to show.
            caption = sound.inUse() ? RunningText::soundStatus(sound.playing, sound.recording)
                                    : RunningText::appStatus(state, app.front, app.hidden, unused);
        }
        const std::optional<AppRule::Action> action =
            ownRule ? std::optional(ownRule->action) : std::nullopt;
        const std::int64_t minutes =
            RuleDrafts::shownMinutes(shown.app, ownRule, shown.draftMinutes, otherApps);
        // Compared before storing, so a tick that alters nothing makes no view repaint.
        const bool changed =
            caption != shown.caption || action != shown.ownAction || minutes != shown.shownMinutes;
        if (changed) {
            shown.caption = std::move(caption);
            shown.ownAction = action;
            shown.shownMinutes = minutes;
            if (firstChanged < 0) {
                firstChanged = static_cast<int>(i);
            }
        } else {
            // An unchanged row closes the run before it.
            report(static_cast<int>(i));
        }
    }
    // A run that reaches the last row has no unchanged row after it to close it.
    report(static_cast<int>(rows_.size()));
}

int UnruledAppsModel::indexOf(const std::string& bundleIdentifier) const {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].app.bundleIdentifier == bundleIdentifier) {
            return static_cast<int>(i);
        }
    }
    // Callers must test for -1 before using the result as an index.
    return -1;
}

QIcon UnruledAppsModel::icon(int index) const {
    // A cached empty optional means not fetched yet. An index out of range throws here.
    std::optional<QIcon>& cached = icons_.at(static_cast<std::size_t>(index));
    if (!cached) {
        cached =
            TabSymbols::appIcon(RunningApps::appIcon(row(index).app.bundleIdentifier, workspace_));
    }
    return *cached;
}

void UnruledAppsModel::choose(const std::string& bundleIdentifier, AppRule::Action action) {
    const int found = indexOf(bundleIdentifier);
    if (found < 0) {
        return;
    }
    // Recorded first, so the view that follows the store keeps this row listed rather than
    // rebuilding around it.
    if (onAdd_) {
        onAdd_(bundleIdentifier);
    }
    // Copies: the store's reports may rebuild the rows while it writes.
    const AppRule app = row(found).app;
    // The new rule takes the minutes the row is showing.
    const std::int64_t minutes = row(found).shownMinutes;
    preferences_.setRule(app, action, minutes);
    refresh();
}

void UnruledAppsModel::commitMinutes(const std::string& bundleIdentifier, std::int64_t value) {
    const int found = indexOf(bundleIdentifier);
    if (found < 0) {
        return;
    }
    Row& shown = rows_[static_cast<std::size_t>(found)];
    if (shown.ownAction) {
        // Copied because `shown` points into rows_, which the write may rebuild; it must not be
        // used after that.
        const AppRule app = shown.app;
        preferences_.setRule(app, *shown.ownAction, value);
    } else {
        // Without a rule nothing is stored in the preferences: the number stays a draft in the
        // row.
        shown.draftMinutes = AppRule::clampMinutes(value);
    }
    refresh();
}

void UnruledAppsModel::undo(const std::string& bundleIdentifier) {
    preferences_.removeRules({bundleIdentifier});
}

} // namespace lullwick
