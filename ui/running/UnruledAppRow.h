// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
// moc cannot parse the C++20 library headers the core pulls in, and needs none of them.
#ifndef Q_MOC_RUN
#include "core/AppRule.h"
#endif

#include <cstdint>
#include <functional>
#include <optional>

class QToolButton;

namespace lullwick {

class AppMonitor;
class ElidedLabel;
class MinuteField;
class Preferences;
class SegmentedControl;
class Workspace;

/// One running app on the Running tab: how long it has been unused and what happens to it
/// next, or the rule it was given here, with the controls to give or undo one.
class UnruledAppRow : public QWidget {
    Q_OBJECT
public:
    /// `onAdd` runs when the row gives the app a rule. All references must outlive the row.
    UnruledAppRow(const AppRule& app, Preferences& preferences, const AppMonitor& monitor,
                  const Workspace& workspace, std::function<void()> onAdd,
                  QWidget* parent = nullptr);

    const AppRule& app() const { return app_; }
    /// Reads the store, the monitor and the workspace again.
    void refresh();

    /// The caption: the own rule, or the status.
    QString caption() const;
    std::optional<AppRule> ownRule() const;
    std::int64_t shownMinutes() const;

    SegmentedControl* ruleControl() const { return rule_; }
    MinuteField* minuteField() const { return minutes_; }
    QToolButton* undoButton() const { return undo_; }

private:
    void choose(AppRule::Action action);
    void commitMinutes(std::int64_t value);

    AppRule app_;
    Preferences& preferences_;
    const AppMonitor& monitor_;
    const Workspace& workspace_;
    std::function<void()> onAdd_;
    std::optional<std::int64_t> draftMinutes_;
    ElidedLabel* caption_;
    QToolButton* undo_;
    SegmentedControl* rule_;
    MinuteField* minutes_;
};

} // namespace lullwick
