// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/running/UnruledAppsView.h"

#include "monitor/defaults/DefaultsStore.h"
#include "monitor/engine/AppMonitor.h"
#include "monitor/engine/Preferences.h"
#include "monitor/engine/RunningAppsList.h"
#include "monitor/workspace/Workspace.h"
#include "ui/app/SightText.h"
#include "ui/apps/RuleDrafts.h"
#include "ui/running/RunningText.h"
#include "ui/running/UnruledAppRow.h"
#include "ui/running/UnruledAppsList.h"
#include "ui/running/UnruledAppsModel.h"
#include "ui/settings/SettingsTab.h"
#include "ui/widgets/CountedText.h"
#include "ui/widgets/EmptyContentPlaceholder.h"
#include "ui/widgets/MinuteField.h"
#include "ui/widgets/SecondaryStyle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace lullwick {

UnruledAppsView::UnruledAppsView(Preferences& preferences, const AppMonitor& monitor,
                                 const Workspace& workspace, Scheduler& scheduler,
                                 DefaultsStore& defaults, QWidget* parent)
    : QWidget(parent), preferences_(preferences), monitor_(monitor), workspace_(workspace),
      defaults_(defaults), running_(new RunningAppsList(workspace, scheduler, this)),
      model_(new UnruledAppsModel(
          preferences, monitor, workspace,
          [this](const std::string& identifier) { addedHere_.insert(identifier); }, this)),
      explanation_(new QLabel(this)), list_(new UnruledAppsList(*model_, this)),
      placeholder_(new EmptyContentPlaceholder(this)), count_(new QLabel(this)),
      changeRule_(new QPushButton(tr("&Change Rule for Other Apps…"), this)) {
    setObjectName(QStringLiteral("unruledAppsView"));
    auto* layout = new QVBoxLayout(this);

    explanation_->setWordWrap(true);
    explanation_->setTextFormat(Qt::PlainText);
    SecondaryStyle::apply(explanation_);
    layout->addWidget(explanation_);

    auto* listArea = new QGridLayout;
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setAccessibleName(tr("Running apps without a rule"));
    listArea->addWidget(list_, 0, 0);
    listArea->addWidget(placeholder_, 0, 0);
    layout->addLayout(listArea, 1);

    auto* bottom = new QHBoxLayout;
    SecondaryStyle::apply(count_);
    bottom->addWidget(count_);
    bottom->addStretch();
    changeRule_->setToolTip(tr("Open the Apps tab, where the rule for all other apps is set."));
    bottom->addWidget(changeRule_);
    layout->addLayout(bottom);

    connect(changeRule_, &QPushButton::clicked, this, [this] {
        defaults_.setObject(SettingsTabs::storageKey, SettingsTabs::rawValue(SettingsTab::apps));
    });
    connect(running_, &RunningAppsList::appsChanged, this, &UnruledAppsView::refresh);
    connect(&preferences_, &Preferences::rulesChanged, this, &UnruledAppsView::refresh);
    connect(&preferences_, &Preferences::otherAppsChanged, this, &UnruledAppsView::refresh);
    // These change what the rows say, never which rows there are.
    for (const auto changed : {&Preferences::isEnabledChanged, &Preferences::pausedUntilChanged}) {
        connect(&preferences_, changed, model_, &UnruledAppsModel::refresh);
    }
    // A tab not shown does nothing on a tick; it catches up when shown.
    connect(&monitor_, &AppMonitor::ticked, this, [this] {
        if (isVisible()) {
            model_->refresh();
        } else {
            tickedUnseen_ = true;
        }
    });
    connect(&monitor_, &AppMonitor::audioUseChanged, model_, &UnruledAppsModel::refresh);
    // A hide takes effect between ticks; the check sees it, and so does the row.
    connect(&monitor_, &AppMonitor::checked, model_, &UnruledAppsModel::refresh);
    connect(&workspace_, &Workspace::sightChanged, this, &UnruledAppsView::refresh);
    refresh();
}

// Computed from the sources on each call, with the same two steps as in refresh, so it does not
// depend on what the model holds at the moment.
std::int64_t UnruledAppsView::unruledCount() const {
    return RuleDrafts::unruledCount(
        RuleDrafts::listedApps(running_->apps(), preferences_.rules(), addedHere_), addedHere_);
}

UnruledAppRow* UnruledAppsView::row(int index) const {
    return list_->row(index);
}

UnruledAppRow* UnruledAppsView::row(const std::string& bundleIdentifier) const {
    return list_->row(bundleIdentifier);
}

void UnruledAppsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (tickedUnseen_) {
        tickedUnseen_ = false;
        model_->refresh();
    }
}

// Leaving the tab ends the stay of the apps that were given a rule here: typed minutes are
// committed first, then the set is emptied and the list computed again. When nothing was added
// here, the rows stay as they are.
void UnruledAppsView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Minimising the window is not leaving the tab.
    if (!event->spontaneous() && !addedHere_.empty()) {
        // The rows about to go would take typed minutes with them before the box reports them.
        QWidget* focused = window()->focusWidget();
        // The window's focus may lie in a different part of the window, so just a widget inside
        // this view counts.
        if (focused != nullptr && isAncestorOf(focused)) {
            // The focus sits on the inner editor of a minute field, whose parent is the field
            // itself. For other widgets the cast gives null and nothing is committed.
            if (auto* field = qobject_cast<MinuteField*>(focused->parentWidget())) {
                field->commit();
            }
        }
        // Must come after the commit, which needs the row to be still listed: commitMinutes
        // ignores an app it cannot find.
        addedHere_.clear();
        refresh();
    }
}

// Lists, placeholder and count come from one computed list, so they cannot disagree. The model
// gets the list even when it is unchanged, since setApps then still brings captions and minutes up
// to date.
void UnruledAppsView::refresh() {
    explanation_->setText(RunningText::runningExplanation(preferences_.otherApps()));
    const std::vector<AppRule> listed =
        RuleDrafts::listedApps(running_->apps(), preferences_.rules(), addedHere_);
    // A row never changes the listed apps from inside its own signals (it records the app as
    // added here first), so new rows never replace one that is still at work.
    model_->setApps(listed);
    // An empty list says that every app has a rule only where every app can be seen.
    const WorkspaceSight sight = workspace_.sight();
    if (sight == WorkspaceSight::complete) {
        placeholder_->setContent(QStringLiteral("checkmark.circle"),
                                 tr("Every Running App Has a Rule"),
                                 tr("Apps you open without a rule of their own show up here."));
    } else {
        placeholder_->setContent(QStringLiteral("exclamationmark.triangle"),
                                 SightText::runningTitle(sight),
                                 SightText::runningDescription(sight));
    }
    // Depends on the list alone; the sight above decides just what the placeholder says, so a
    // limited sight with some apps listed still shows the rows.
    placeholder_->setVisible(listed.empty());
    const std::int64_t count = RuleDrafts::unruledCount(listed, addedHere_);
    count_->setText(
        countedText("lullwick::UnruledAppsView",
                    QT_TRANSLATE_N_NOOP("lullwick::UnruledAppsView", "%n apps without a rule"),
                    "1 app without a rule", count));
}

} // namespace lullwick
