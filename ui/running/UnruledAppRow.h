// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
// moc cannot parse the C++20 library headers the core pulls in, and needs none of them.
#ifndef Q_MOC_RUN
#include "core/AppRule.h"
#endif

#include <cstdint>
#include <optional>

class QLabel;
class QToolButton;

namespace lullwick {

class ElidedLabel;
class MinuteField;
class SegmentedControl;
class UnruledAppsModel;

/// The controls of one running app on the Running tab: how long it has been unused and what
/// happens to it next, or the rule it was given here, with the controls to give or undo one.
/// Made for the rows in sight only; what it shows comes from the model's row.
class UnruledAppRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int iconSize = 24;
    static constexpr int rowSpacing = 6;

    /// The model must outlive the row.
    UnruledAppRow(UnruledAppsModel& model, const AppRule& app, const QIcon& icon,
                  QWidget* parent = nullptr);

    const AppRule& app() const { return app_; }
    /// Shows the model's row of the app again.
    void refresh();

    /// The caption: the own rule, or the status.
    QString caption() const;
    std::optional<AppRule> ownRule() const;
    std::int64_t shownMinutes() const;

    ElidedLabel* captionLabel() const { return caption_; }
    SegmentedControl* ruleControl() const { return rule_; }
    MinuteField* minuteField() const { return minutes_; }
    QToolButton* undoButton() const { return undo_; }

private:
    void colourCaption();
    void drawUndoSymbol();

    UnruledAppsModel& model_;
    AppRule app_;
    ElidedLabel* caption_;
    QToolButton* undo_;
    SegmentedControl* rule_;
    MinuteField* minutes_;
    std::optional<bool> shownOwn_;
};

} // namespace lullwick
