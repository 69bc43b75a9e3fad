// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/apps/RuleRow.h"

#include "core/RuleEffect.h"
#include "monitor/engine/Preferences.h"
#include "monitor/engine/RunningApps.h"
#include "ui/apps/RulesText.h"
#include "ui/settings/TabSymbols.h"
#include "ui/widgets/AccessibleRows.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/MinuteField.h"
#include "ui/widgets/SecondaryStyle.h"
#include "ui/widgets/SegmentedControl.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace lullwick {

namespace {

double contrastRatio(const QColor& a, const QColor& b) {
    const auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const auto luminance = [&linear](const QColor& c) {
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Shows one app rule as an editable row and writes changes back to the stored list. The row keeps
// a copy of the rule as last displayed: it supplies the half of an edit the user did not touch,
// and its bundle identifier finds the stored rule again. display() refreshes that copy and the
// controls, while edit() changes the store and leaves the copy alone, so the owner has to call
// display() after a change. Action and segment index are converted by position in
// AppRule::allActions, with 0 for an action not found there.
int actionIndex(AppRule::Action action) {
    for (std::size_t i = 0; i < AppRule::allActions.size(); ++i) {
        if (AppRule::allActions[i] == action) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

} // namespace

RuleRow::RuleRow(Preferences& preferences, const Workspace& workspace, std::size_t index,
                 const AppRule& rule, const OtherAppsRule& otherApps, QWidget* parent)
    : QWidget(parent), preferences_(preferences), index_(index), rule_(rule),
      labels_(new QWidget(this)), labelsOpacity_(new QGraphicsOpacityEffect(this)),
      captionOpacity_(new QGraphicsOpacityEffect(this)), name_(new ElidedLabel(labels_)),
      caption_(new ElidedLabel(this)),
      action_(new SegmentedControl({tr("Hide"), tr("Quit"), tr("Never")}, this)),
      minutes_(new MinuteField(this)) {
    // The caption takes a line of its own under the controls, as wide as the row, so that
    // what the rule does is read whole in any language.
    AccessibleRows::markRow(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setSpacing(rowSpacing);
    layout->addLayout(top);

    auto* labelsLayout = new QHBoxLayout(labels_);
    labelsLayout->setContentsMargins(0, 0, 0, 0);
    labelsLayout->setSpacing(rowSpacing);
    icon_ = new QLabel(labels_);
    icon_->setObjectName(QStringLiteral("ruleIcon"));
    icon_->setFixedSize(iconSize, iconSize);
    icon_->setPixmap(TabSymbols::appIcon(RunningApps::appIcon(rule.bundleIdentifier, workspace))
                         .pixmap(QSize(iconSize, iconSize), devicePixelRatioF()));
    icon_->setScaledContents(true);
    labelsLayout->addWidget(icon_);
    labelsLayout->addWidget(name_, 1);
    labels_->setGraphicsEffect(labelsOpacity_);
    top->addWidget(labels_, 1);
    top->addWidget(action_);
    top->addWidget(minutes_);

    SecondaryStyle::applyCallout(caption_);
    QFont captionFont = caption_->font();
    captionFont.setPointSizeF(captionFont.pointSizeF() * 0.92);
    caption_->setFont(captionFont);
    caption_->setGraphicsEffect(captionOpacity_);
    auto* bottom = new QHBoxLayout;
    bottom->addSpacing(iconSize + rowSpacing);
    bottom->addWidget(caption_, 1);
    layout->addLayout(bottom);

    connect(action_, &SegmentedControl::chosen, this, [this](int index) {
        edit(AppRule::allActions[static_cast<std::size_t>(index)], rule_.minutes);
    });
    connect(minutes_, &MinuteField::committed, this,
            [this](std::int64_t value) { edit(rule_.action, value); });
    display(rule, otherApps);
}

void RuleRow::display(const AppRule& rule, const OtherAppsRule& otherApps) {
    rule_ = rule;
    const QString name = QString::fromStdString(rule.name);
    name_->setFullText(name);
    const QString caption = RulesText::ruleCaption(rule, otherApps);
    caption_->setFullText(caption);
    caption_->setVisible(!caption.isEmpty());
    const bool noEffect = RuleEffect(rule, otherApps) == RuleEffect::none;
    for (QGraphicsOpacityEffect* effect : {labelsOpacity_, captionOpacity_}) {
        effect->setOpacity(noEffect ? noEffectOpacity : 1.0);
        effect->setEnabled(noEffect);
    }

    action_->setSelected(actionIndex(rule.action));
    action_->setAccessibleName(tr("Action for %1").arg(name));
    action_->setSegmentNames(
        {tr("Hide %1").arg(name), tr("Quit %1").arg(name), tr("Never tidy %1").arg(name)});
    // What a screen reader says for the row: the app, its rule, and how it stands to the rule
    // for other apps.
    QString summary;
    switch (rule.action) {
    case AppRule::Action::hide:
        summary = tr("%1: hide after %2 min unused").arg(name).arg(rule.minutes);
        break;
    case AppRule::Action::quit:
        summary = tr("%1: quit after %2 min unused").arg(name).arg(rule.minutes);
        break;
    case AppRule::Action::never:
        summary = tr("%1: never tidied").arg(name);
        break;
    }
    setAccessibleName(caption.isEmpty() ? summary : summary + QStringLiteral(". ") + caption);
    minutes_->setMinutes(rule.minutes);
    minutes_->setAccessibleLabel(tr("Minutes before %1 is tidied").arg(name));
    minutes_->setInapplicable(rule.action == AppRule::Action::never);
}

void RuleRow::setSelected(bool selected) {
    if (selected_ == selected) {
        return;
    }
    selected_ = selected;
    const QPalette list = parentWidget() != nullptr ? parentWidget()->palette() : palette();
    const QColor selection = list.color(QPalette::Highlight);
    // The selection's own text colour, unless the palette pairs it too weakly with the
    // selection (a dark theme's white on light blue): then black or white, whichever reads.
    QColor text = list.color(QPalette::HighlightedText);
    if (contrastRatio(text, selection) < 3.0) {
        text = contrastRatio(Qt::black, selection) > contrastRatio(Qt::white, selection)
                   ? QColor(Qt::black)
                   : QColor(Qt::white);
    }
    // Each label takes it itself: the row draws no background, and its labels keep colours of
    // their own. The caption's secondary colour is a mix of the row's text and window.
    QPalette row;
    row.setColor(QPalette::WindowText, text);
    row.setColor(QPalette::Window, text);
    setPalette(selected ? row : QPalette());
    for (QLabel* label : findChildren<QLabel*>()) {
        if (label == caption_ || label == icon_) {
            continue;
        }
        // A label in a list draws with the text colour unless told otherwise.
        QPalette own;
        own.setColor(QPalette::WindowText, text);
        own.setColor(QPalette::Text, text);
        label->setPalette(selected ? own : QPalette());
    }
    SecondaryStyle::refresh(caption_);
    QPalette iconPalette;
    iconPalette.setColor(QPalette::Window, list.color(QPalette::Base));
    icon_->setPalette(selected ? iconPalette : QPalette());
    icon_->setAutoFillBackground(selected);
    action_->setOnSelection(selected);
}

QString RuleRow::caption() const {
    return caption_->fullText();
}

qreal RuleRow::labelOpacity() const {
    return labelsOpacity_->isEnabled() ? labelsOpacity_->opacity() : 1.0;
}

// Works on a copy of the whole list and replaces two fields of one rule, so the other fields keep
// their stored values.
void RuleRow::edit(AppRule::Action action, std::int64_t minutes) {
    std::vector<AppRule> rules = preferences_.rules();
    // The row stands for the rule at its index; should the list have moved under it, the
    // first rule of the same app is the one it shows.
    std::size_t at = index_;
    // The index is trusted only if the identifier there still matches. If a row made for app B at
    // index 2 now faces the list B, C, index 2 is past the end and the search settles on 0.
    if (at >= rules.size() || rules[at].bundleIdentifier != rule_.bundleIdentifier) {
        at = rules.size();
        for (std::size_t i = 0; i < rules.size(); ++i) {
            if (rules[i].bundleIdentifier == rule_.bundleIdentifier) {
                at = i;
                break;
            }
        }
        if (at == rules.size()) {
            // The app has no rule any more, so the edit is dropped rather than written into
            // another app's rule.
            return;
        }
    }
    rules[at].action = action;
    rules[at].minutes = minutes;
    preferences_.setRules(std::move(rules));
}

} // namespace lullwick
