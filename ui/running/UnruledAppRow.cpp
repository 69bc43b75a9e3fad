// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/running/UnruledAppRow.h"

#include "monitor/AppMonitor.h"
#include "monitor/Preferences.h"
#include "monitor/RunningApps.h"
#include "monitor/workspace/Workspace.h"
#include "ui/apps/RuleDrafts.h"
#include "ui/running/RunningText.h"
#include "ui/settings/TabSymbols.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/MinuteField.h"
#include "ui/widgets/SecondaryStyle.h"
#include "ui/widgets/SegmentedControl.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace lullwick {

UnruledAppRow::UnruledAppRow(const AppRule& app, Preferences& preferences,
                             const AppMonitor& monitor, const Workspace& workspace,
                             std::function<void()> onAdd, QWidget* parent)
    : QWidget(parent), app_(app), preferences_(preferences), monitor_(monitor),
      workspace_(workspace), onAdd_(std::move(onAdd)), caption_(new ElidedLabel(this)),
      undo_(new QToolButton(this)),
      rule_(new SegmentedControl({tr("Hide"), tr("Quit"), tr("Never")}, this)),
      minutes_(new MinuteField(this)) {
    const QString name = QString::fromStdString(app.name);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);

    auto* icon = new QLabel(this);
    icon->setFixedSize(24, 24);
    icon->setScaledContents(true);
    icon->setPixmap(TabSymbols::appIcon(RunningApps::appIcon(app.bundleIdentifier, workspace))
                        .pixmap(QSize(24, 24), devicePixelRatioF()));
    layout->addWidget(icon);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* nameLabel = new QLabel(name, this);
    nameLabel->setTextFormat(Qt::PlainText);
    texts->addWidget(nameLabel);
    QFont captionFont = caption_->font();
    captionFont.setPointSizeF(captionFont.pointSizeF() * 0.85);
    caption_->setFont(captionFont);
    texts->addWidget(caption_);
    layout->addLayout(texts, 1);

    undo_->setAutoRaise(true);
    undo_->setToolTip(tr("Undo: remove the rule, so the rule for other apps decides again."));
    undo_->setAccessibleName(tr("Undo rule for %1").arg(name));
    layout->addWidget(undo_);

    rule_->setAccessibleName(tr("Rule for %1").arg(name));
    rule_->setToolTip(
        tr("Give %1 its own rule. You can change it later on the Apps tab.").arg(name));
    layout->addWidget(rule_);

    minutes_->setAccessibleLabel(tr("Minutes before %1 is tidied").arg(name));
    layout->addWidget(minutes_);

    connect(undo_, &QToolButton::clicked, this,
            [this] { preferences_.removeRules({app_.bundleIdentifier}); });
    connect(rule_, &SegmentedControl::chosen, this,
            [this](int index) { choose(AppRule::allActions[static_cast<std::size_t>(index)]); });
    connect(minutes_, &MinuteField::committed, this, &UnruledAppRow::commitMinutes);
    refresh();
}

std::optional<AppRule> UnruledAppRow::ownRule() const {
    return RuleDrafts::ownRule(app_.bundleIdentifier, preferences_.rules());
}

std::int64_t UnruledAppRow::shownMinutes() const {
    return RuleDrafts::shownMinutes(app_, ownRule(), draftMinutes_, preferences_.otherApps());
}

QString UnruledAppRow::caption() const {
    return caption_->fullText();
}

void UnruledAppRow::refresh() {
    const std::optional<AppRule> own = ownRule();
    QPalette palette = caption_->palette();
    if (own) {
        caption_->setFullText(RunningText::ownRuleCaption(own->action));
        palette.setColor(QPalette::WindowText, palette.color(QPalette::Highlight));
        caption_->setPalette(palette);
    } else {
        const QString identifier = QString::fromStdString(app_.bundleIdentifier);
        bool front = false;
        bool hidden = false;
        for (const RunningApplicationPtr& running : workspace_.runningApplications()) {
            if (running->bundleIdentifier() == identifier) {
                front = running->isActive();
                hidden = running->isHidden();
                break;
            }
        }
        const Instant now = monitor_.now();
        const Duration unused = now - monitor_.clock().idleSince(app_.bundleIdentifier, now);
        const RunningText::TidyingState state{preferences_.otherApps(), preferences_.isEnabled(),
                                              preferences_.isTidyingActive(now)};
        caption_->setFullText(RunningText::appStatus(state, front, hidden, unused));
        caption_->setPalette(QPalette());
        SecondaryStyle::apply(caption_);
    }
    undo_->setVisible(own.has_value());
    if (undo_->icon().isNull() && own) {
        undo_->setIcon(TabSymbols::icon(QStringLiteral("arrow.uturn.backward"),
                                        palette.color(QPalette::ButtonText)));
    }
    std::optional<int> selected;
    if (own) {
        for (std::size_t i = 0; i < AppRule::allActions.size(); ++i) {
            if (AppRule::allActions[i] == own->action) {
                selected = static_cast<int>(i);
            }
        }
    }
    rule_->setSelected(selected);
    minutes_->setMinutes(shownMinutes());
    minutes_->setInapplicable(own && own->action == AppRule::Action::never);
}

void UnruledAppRow::choose(AppRule::Action action) {
    // Recorded first, so the view that follows the store keeps this row listed rather than
    // rebuilding around it.
    if (onAdd_) {
        onAdd_();
    }
    preferences_.setRule(app_, action, shownMinutes());
    refresh();
}

void UnruledAppRow::commitMinutes(std::int64_t value) {
    if (const std::optional<AppRule> own = ownRule()) {
        preferences_.setRule(app_, own->action, value);
    } else {
        draftMinutes_ = AppRule::clampMinutes(value);
    }
    refresh();
}

} // namespace lullwick
