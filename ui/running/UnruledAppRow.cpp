// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/running/UnruledAppRow.h"

#include "ui/running/UnruledAppsModel.h"
#include "ui/settings/TabSymbols.h"
#include "ui/widgets/AccessibleRows.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/MinuteField.h"
#include "ui/widgets/PaletteFollower.h"
#include "ui/widgets/SecondaryStyle.h"
#include "ui/widgets/SegmentedControl.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace lullwick {

UnruledAppRow::UnruledAppRow(UnruledAppsModel& model, const AppRule& app, const QIcon& icon,
                             QWidget* parent)
    : QWidget(parent), model_(model), app_(app), caption_(new ElidedLabel(this)),
      undo_(new QToolButton(this)),
      rule_(new SegmentedControl({tr("Hide"), tr("Quit"), tr("Never")}, this)),
      minutes_(new MinuteField(this)) {
    // It lies over the row the list draws, and hides it.
    setAutoFillBackground(true);
    AccessibleRows::markRow(this);
    const QString name = QString::fromStdString(app.name);
    // The caption takes a line of its own under the controls, as wide as the row, so that
    // what will happen is read whole in any language.
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(6, 4, 6, 4);
    rows->setSpacing(0);
    auto* layout = new QHBoxLayout;
    layout->setSpacing(rowSpacing);
    rows->addLayout(layout);

    auto* iconLabel = new QLabel(this);
    iconLabel->setFixedSize(iconSize, iconSize);
    iconLabel->setScaledContents(true);
    iconLabel->setPixmap(icon.pixmap(QSize(iconSize, iconSize), devicePixelRatioF()));
    layout->addWidget(iconLabel);

    auto* nameLabel = new ElidedLabel(this);
    nameLabel->setFullText(name);
    layout->addWidget(nameLabel, 1);
    // Its colours are set on the window text; in a list a label would draw with the list's.
    caption_->setForegroundRole(QPalette::WindowText);
    QFont captionFont = caption_->font();
    captionFont.setPointSizeF(captionFont.pointSizeF() * 0.85);
    caption_->setFont(captionFont);
    auto* captionLine = new QHBoxLayout;
    captionLine->addSpacing(iconSize + rowSpacing);
    captionLine->addWidget(caption_, 1);
    rows->addLayout(captionLine);

    // The undo symbol is drawn the first time the row has a rule to undo; both it and the
    // caption's colours follow a switch of the palette from then on.
    PaletteFollower::follow(undo_, [this] {
        if (!undo_->icon().isNull()) {
            drawUndoSymbol();
        }
    });
    PaletteFollower::follow(caption_, [this] { colourCaption(); });
    undo_->setAutoRaise(true);
    undo_->setToolTip(tr("Undo: remove the rule, so the rule for other apps decides again."));
    undo_->setAccessibleName(tr("Undo rule for %1").arg(name));
    layout->addWidget(undo_);

    rule_->setAccessibleName(tr("Rule for %1").arg(name));
    rule_->setSegmentNames(
        {tr("Hide %1").arg(name), tr("Quit %1").arg(name), tr("Never tidy %1").arg(name)});
    rule_->setToolTip(
        tr("Give %1 its own rule. You can change it later on the Apps tab.").arg(name));
    layout->addWidget(rule_);

    minutes_->setAccessibleLabel(tr("Minutes before %1 is tidied").arg(name));
    layout->addWidget(minutes_);

    connect(undo_, &QToolButton::clicked, this, [this] { model_.undo(app_.bundleIdentifier); });
    connect(rule_, &SegmentedControl::chosen, this, [this](int index) {
        model_.choose(app_.bundleIdentifier, AppRule::allActions[static_cast<std::size_t>(index)]);
    });
    connect(minutes_, &MinuteField::committed, this,
            [this](std::int64_t value) { model_.commitMinutes(app_.bundleIdentifier, value); });
    refresh();
}

// Empty both when the model no longer lists the app and when the app has no action of its own. The
// minutes are the ones on show in the model's row.
std::optional<AppRule> UnruledAppRow::ownRule() const {
    const int index = model_.indexOf(app_.bundleIdentifier);
    if (index < 0 || !model_.row(index).ownAction) {
        return std::nullopt;
    }
    const UnruledAppsModel::Row& shown = model_.row(index);
    return AppRule(app_.bundleIdentifier, app_.name, *shown.ownAction, shown.shownMinutes);
}

std::int64_t UnruledAppRow::shownMinutes() const {
    const int index = model_.indexOf(app_.bundleIdentifier);
    // For an app that has left the model, the minutes it had when the row was made.
    return index < 0 ? app_.minutes : model_.row(index).shownMinutes;
}

QString UnruledAppRow::caption() const {
    // The whole text, even where the label has cut it short to fit.
    return caption_->fullText();
}

void UnruledAppRow::refresh() {
    const int index = model_.indexOf(app_.bundleIdentifier);
    if (index < 0) {
        return;
    }
    const UnruledAppsModel::Row& shown = model_.row(index);
    const bool own = shown.ownAction.has_value();
    caption_->setFullText(shown.caption);
    // Read as words: the dot between the caption's parts is no word.
    QString spoken = shown.caption;
    spoken.replace(QStringLiteral(" · "), QStringLiteral(", "));
    setAccessibleName(tr("%1: %2").arg(QString::fromStdString(app_.name), spoken));
    // Colours change only with the kind of caption; setting them on every tick would restyle
    // the row each time.
    if (shownOwn_ != own) {
        shownOwn_ = own;
        colourCaption();
    }
    undo_->setVisible(own);
    if (undo_->icon().isNull() && own) {
        drawUndoSymbol();
    }
    std::optional<int> selected;
    if (own) {
        for (std::size_t i = 0; i < AppRule::allActions.size(); ++i) {
            if (AppRule::allActions[i] == *shown.ownAction) {
                selected = static_cast<int>(i);
            }
        }
    }
    rule_->setSelected(selected);
    minutes_->setMinutes(shown.shownMinutes);
    minutes_->setInapplicable(own && *shown.ownAction == AppRule::Action::never);
}

void UnruledAppRow::colourCaption() {
    // The row's palette is the one it inherits: the caption's own holds only its text colour.
    const QPalette inherited = palette();
    const QColor text = shownOwn_.value_or(false) ? inherited.color(QPalette::Highlight)
                                                  : SecondaryStyle::colour(inherited);
    QPalette own = caption_->palette();
    if (own.color(QPalette::WindowText) != text) {
        own.setColor(QPalette::WindowText, text);
        caption_->setPalette(own);
    }
}

void UnruledAppRow::drawUndoSymbol() {
    undo_->setIcon(TabSymbols::icon(QStringLiteral("arrow.uturn.backward"),
                                    undo_->palette().color(QPalette::WindowText)));
}

} // namespace lullwick
