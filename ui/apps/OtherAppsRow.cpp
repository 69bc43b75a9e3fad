// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/apps/OtherAppsRow.h"

#include "monitor/engine/Preferences.h"
#include "ui/apps/RulesText.h"
#include "ui/widgets/MinuteField.h"
#include "ui/widgets/SecondaryStyle.h"
#include "ui/widgets/SegmentedControl.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace lullwick {

// Lets the user edit the rule for all other apps, with a mode chooser and a minute field on one
// line and an explanation wrapped below. A chosen mode or committed number of minutes is merged
// into the rule as the preferences hold it at that moment and stored at once. The handlers leave
// the explanation and labels as they are: display() brings them in line with the store, once at
// the end of construction and then whenever the owning view calls it.
OtherAppsRow::OtherAppsRow(Preferences& preferences, QWidget* parent)
    : QWidget(parent), preferences_(preferences),
      mode_(new SegmentedControl({tr("Leave Alone"), tr("Preview"), tr("Hide"), tr("Quit")}, this)),
      minutes_(new MinuteField(this)), explanation_(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    auto* line = new QHBoxLayout;
    auto* title = new QLabel(tr("All other apps"), this);
    line->addWidget(title, 1);
    mode_->setAccessibleName(tr("All other apps"));
    line->addWidget(mode_);
    line->addWidget(minutes_);
    layout->addLayout(line);

    explanation_->setWordWrap(true);
    explanation_->setTextFormat(Qt::PlainText);
    SecondaryStyle::applyCallout(explanation_);
    layout->addWidget(explanation_);

    connect(mode_, &SegmentedControl::chosen, this, [this](int index) {
        // The segment's index is used directly in allModes, so the four labels given to the
        // control must keep the order of that array: choosing the third one, Hide, stores
        // allModes[2].
        OtherAppsRule rule = preferences_.otherApps();
        rule.mode = OtherAppsRule::allModes[static_cast<std::size_t>(index)];
        preferences_.setOtherApps(rule);
    });
    connect(minutes_, &MinuteField::committed, this, [this](std::int64_t value) {
        OtherAppsRule rule = preferences_.otherApps();
        rule.setMinutes(value);
        preferences_.setOtherApps(rule);
    });
    display(preferences.otherApps(), preferences.rules());
}

void OtherAppsRow::display(const OtherAppsRule& rule, const std::vector<AppRule>& rules) {
    // The reverse of the lookup in the mode handler. A mode that is not in allModes would leave
    // the control's selection as it was.
    for (std::size_t i = 0; i < OtherAppsRule::allModes.size(); ++i) {
        if (OtherAppsRule::allModes[i] == rule.mode) {
            mode_->setSelected(static_cast<int>(i));
        }
    }
    minutes_->setMinutes(rule.minutes());
    // Only quit has its own wording; preview and leaveAlone share the text about hiding.
    minutes_->setAccessibleLabel(rule.mode == OtherAppsRule::Mode::quit
                                     ? tr("Minutes before other apps are asked to quit")
                                     : tr("Minutes before other apps are hidden"));
    minutes_->setInapplicable(rule.mode == OtherAppsRule::Mode::leaveAlone);
    explanation_->setText(RulesText::otherAppsExplanation(rule, rules));
}

QString OtherAppsRow::explanation() const {
    return explanation_->text();
}

} // namespace lullwick
