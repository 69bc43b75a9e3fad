// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/SegmentedControl.h"

#include "ui/widgets/PaletteFollower.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

namespace lullwick {

SegmentedControl::SegmentedControl(const QStringList& titles, QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    group_->setExclusive(true);
    for (int index = 0; index < titles.size(); ++index) {
        auto* button = new QToolButton(this);
        button->setText(titles[index]);
        button->setCheckable(true);
        button->setAutoRaise(false);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setFocusPolicy(Qt::StrongFocus);
        group_->addButton(button, index);
        layout->addWidget(button);
    }
    connect(group_, &QButtonGroup::idClicked, this, &SegmentedControl::chosen);
    connect(group_, &QButtonGroup::idToggled, this, [this] { markChosen(); });
    PaletteFollower::follow(this, [this] { markChosen(); });
}

// A checked button of most styles is only a shade darker than the others, which can hardly be
// seen in a dark or a high-contrast theme. The chosen segment takes the selection colours,
// the pair every palette keeps readable and apart from its buttons.
void SegmentedControl::markChosen() {
    const QPalette inherited = palette();
    for (QAbstractButton* button : group_->buttons()) {
        if (button->isChecked()) {
            const QColor fill =
                inherited.color(onSelection_ ? QPalette::HighlightedText : QPalette::Highlight);
            const QColor text =
                inherited.color(onSelection_ ? QPalette::Highlight : QPalette::HighlightedText);
            QPalette chosen;
            chosen.setColor(QPalette::Button, fill);
            chosen.setColor(QPalette::ButtonText, text);
            chosen.setColor(QPalette::Window, fill);
            button->setPalette(chosen);
        } else {
            button->setPalette(QPalette());
        }
    }
}

std::optional<int> SegmentedControl::selected() const {
    const int id = group_->checkedId();
    return id >= 0 ? std::optional<int>(id) : std::nullopt;
}

void SegmentedControl::setSelected(std::optional<int> index) {
    if (index && group_->button(*index) != nullptr) {
        group_->button(*index)->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked; clearing needs it off for a moment.
    group_->setExclusive(false);
    for (QAbstractButton* button : group_->buttons()) {
        button->setChecked(false);
    }
    group_->setExclusive(true);
}

void SegmentedControl::setOnSelection(bool onSelection) {
    if (onSelection_ != onSelection) {
        onSelection_ = onSelection;
        markChosen();
    }
}

void SegmentedControl::setSegmentNames(const QStringList& names) {
    for (int index = 0; index < names.size(); ++index) {
        if (QAbstractButton* button = group_->button(index)) {
            button->setAccessibleName(names[index]);
        }
    }
}

QAbstractButton* SegmentedControl::segment(int index) const {
    return group_->button(index);
}

int SegmentedControl::count() const {
    return static_cast<int>(group_->buttons().size());
}

} // namespace lullwick
