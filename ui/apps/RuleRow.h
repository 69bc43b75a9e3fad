// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
// moc cannot parse the C++20 library headers the core pulls in, and needs none of them.
#ifndef Q_MOC_RUN
#include "core/AppRule.h"
#include "core/OtherAppsRule.h"
#endif

#include <cstddef>

class QGraphicsOpacityEffect;
class QLabel;

namespace lullwick {

class ElidedLabel;
class MinuteField;
class Preferences;
class SegmentedControl;
class Workspace;

/// One rule of the Apps tab: icon, name, the action and the minutes, and the caption under
/// them. Edits go
/// straight into the rule at `index` of the store's rules.
class RuleRow : public QWidget {
    Q_OBJECT
public:
    /// The opacity of a row whose rule changes nothing.
    static constexpr qreal noEffectOpacity = 0.5;
    static constexpr int iconSize = 24;
    static constexpr int rowSpacing = 6;

    RuleRow(Preferences& preferences, const Workspace& workspace, std::size_t index,
            const AppRule& rule, const OtherAppsRule& otherApps, QWidget* parent = nullptr);

    /// Shows `rule` (still at the same index) under `otherApps`.
    void display(const AppRule& rule, const OtherAppsRule& otherApps);

    const AppRule& rule() const { return rule_; }
    QString caption() const;
    /// The opacity of icon, name and caption.
    qreal labelOpacity() const;
    SegmentedControl* actionControl() const { return action_; }
    MinuteField* minuteField() const { return minutes_; }
    ElidedLabel* nameLabel() const { return name_; }
    ElidedLabel* captionLabel() const { return caption_; }
    /// Drawn for the list's selection colour behind it: its texts in the selection's text
    /// colour, its icon on the list's own background, the chosen action turned around.
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

private:
    void edit(AppRule::Action action, std::int64_t minutes);

    Preferences& preferences_;
    std::size_t index_;
    AppRule rule_;
    QWidget* labels_;
    QGraphicsOpacityEffect* labelsOpacity_;
    QGraphicsOpacityEffect* captionOpacity_;
    ElidedLabel* name_;
    ElidedLabel* caption_;
    SegmentedControl* action_;
    MinuteField* minutes_;
    QLabel* icon_ = nullptr;
    bool selected_ = false;
};

} // namespace lullwick
