// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
// moc cannot parse the C++20 library headers the core pulls in, and needs none of them.
#ifndef Q_MOC_RUN
#include "core/AppRule.h"
#include "core/OtherAppsRule.h"
#endif

#include <vector>

class QLabel;

namespace lullwick {

class MinuteField;
class Preferences;
class SegmentedControl;

/// The rule for all other apps: its mode, its minutes and what it means beside the rules of
/// single apps. Edits go straight into the store.
class OtherAppsRow : public QWidget {
    Q_OBJECT
public:
    explicit OtherAppsRow(Preferences& preferences, QWidget* parent = nullptr);

    /// Shows the rule for other apps, explained against `rules`.
    void display(const OtherAppsRule& rule, const std::vector<AppRule>& rules);

    SegmentedControl* modeControl() const { return mode_; }
    MinuteField* minuteField() const { return minutes_; }
    QString explanation() const;

private:
    Preferences& preferences_;
    SegmentedControl* mode_;
    MinuteField* minutes_;
    QLabel* explanation_;
};

} // namespace lullwick
