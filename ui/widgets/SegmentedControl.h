// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QWidget>
#include <optional>

class QAbstractButton;
class QButtonGroup;

namespace lullwick {

/// A row of exclusive segments, the picker for a rule's action or mode. Its accessible name is
/// the label the control has no room to show. `chosen` is sent only when the user picks.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    SegmentedControl(const QStringList& titles, QWidget* parent = nullptr);

    /// The selected segment; none when no segment is selected.
    std::optional<int> selected() const;
    /// Selects a segment, or none; sends nothing.
    void setSelected(std::optional<int> index);

    /// What each segment does, for a screen reader, when its title alone does not say it.
    void setSegmentNames(const QStringList& names);

    /// On a selected row, whose background is the selection colour, the chosen segment takes
    /// the selection colours the other way round.
    void setOnSelection(bool onSelection);

    QAbstractButton* segment(int index) const;
    int count() const;

signals:
    /// The user picked segment `index`, also when it was already selected.
    void chosen(int index);

private:
    void markChosen();

    QButtonGroup* group_;
    bool onSelection_ = false;
};

} // namespace lullwick
