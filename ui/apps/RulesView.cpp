// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/apps/RulesView.h"

#include "monitor/engine/AppPicker.h"
#include "monitor/engine/Preferences.h"
#include "monitor/engine/RunningAppsList.h"
#include "monitor/workspace/Workspace.h"
#include "ui/apps/OtherAppsRow.h"
#include "ui/apps/RuleDrafts.h"
#include "ui/apps/RuleRow.h"
#include "ui/widgets/AccessibleRows.h"
#include "ui/widgets/EmptyContentPlaceholder.h"
#include "ui/widgets/FocusStyle.h"
#include "ui/widgets/SecondaryStyle.h"
#include "ui/widgets/SegmentedControl.h"
#include "ui/widgets/TabOrder.h"

#include <QAbstractButton>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace lullwick {

namespace {

// Shows the stored rules as a list of editable rows, with buttons to add and remove rules and the
// row for all other apps at the bottom. Buttons and rows write to the preferences, and the view
// follows when rulesChanged or otherAppsChanged comes back. Rows are paired with rules by
// position, so list item, stored rule and entry in shownIdentifiers_ must agree at an index; if
// the sequence of identifiers differs, the rows are rebuilt. The selection is remembered by the
// bundle identifier kept under this role, and so outlives a rebuild.
constexpr int identifierRole = Qt::UserRole;

} // namespace

RulesView::RulesView(Preferences& preferences, const Workspace& workspace, Scheduler& scheduler,
                     AppChooser& chooser, QWidget* parent)
    : QWidget(parent), preferences_(preferences), workspace_(workspace), chooser_(chooser),
      running_(new RunningAppsList(workspace, scheduler, this)), list_(new QListWidget(this)),
      placeholder_(new EmptyContentPlaceholder(this)),
      addRunning_(new QPushButton(tr("Add &Running App"), this)),
      addRunningMenu_(new QMenu(addRunning_)), addApp_(new QPushButton(tr("Add A&pp…"), this)),
      addDefaults_(new QPushButton(tr("Add &Defaults"), this)),
      remove_(new QPushButton(tr("Re&move"), this)),
      otherAppsRow_(new OtherAppsRow(preferences, this)) {
    setObjectName(QStringLiteral("rulesView"));
    auto* layout = new QVBoxLayout(this);

    auto* intro = new QLabel(tr("Apps you have not used for a while are hidden or asked to quit. "
                                "The app in front is never touched. Choose Never to keep an app "
                                "out of the rule for other apps."),
                             this);
    intro->setWordWrap(true);
    SecondaryStyle::apply(intro);
    layout->addWidget(intro);

    // The placeholder shares the list's cell, so it lies over the list's centre.
    auto* listArea = new QGridLayout;
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    AccessibleRows::markList(list_);
    list_->setAccessibleName(tr("Rules"));
    FocusStyle::showFocusOn(list_);
    // Tab from the list goes into the row chosen with the arrows, not into the first row.
    list_->installEventFilter(this);
    // Rows fit the list's width: a long name is cut short, the row's controls always show.
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setResizeMode(QListView::Adjust);
    listArea->addWidget(list_, 0, 0);
    listArea->addWidget(placeholder_, 0, 0);
    layout->addLayout(listArea, 1);

    auto* controls = new QHBoxLayout;
    addRunning_->setMenu(addRunningMenu_);
    controls->addWidget(addRunning_);
    controls->addWidget(addApp_);
    controls->addWidget(addDefaults_);
    controls->addStretch();
    controls->addWidget(remove_);
    layout->addLayout(controls);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);
    layout->addWidget(otherAppsRow_);

    connect(addApp_, &QPushButton::clicked, this, &RulesView::addApps);
    connect(addDefaults_, &QPushButton::clicked, this, [this] { preferences_.addDefaultRules(); });
    connect(remove_, &QPushButton::clicked, this, &RulesView::removeSelected);
    // The rows are widgets laid over the items and do not pick up the list's highlight by
    // themselves, so a change of selection has to be passed on to them as well as to the Remove
    // button.
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        remove_->setEnabled(!selection().empty());
        showSelection();
    });
    connect(&preferences_, &Preferences::rulesChanged, this, &RulesView::rulesChanged);
    // The rule for other apps affects the captions and dimming of the rows and the wording of the
    // placeholder, but not which rules exist. The rows are therefore updated in place, and the
    // menu of running apps can stay.
    connect(&preferences_, &Preferences::otherAppsChanged, this, [this] {
        refreshRows();
        refreshPlaceholder();
        otherAppsRow_->display(preferences_.otherApps(), preferences_.rules());
    });
    connect(running_, &RunningAppsList::appsChanged, this, &RulesView::refreshAddRunning);

    rebuildRows();
    refreshPlaceholder();
    refreshAddRunning();
    remove_->setEnabled(false);
}

// Rows with the same identifier collapse into one entry, so callers cannot tell such rows apart: a
// rebuild selects all of them again.
std::set<std::string> RulesView::selection() const {
    std::set<std::string> identifiers;
    for (const QListWidgetItem* item : list_->selectedItems()) {
        identifiers.insert(item->data(identifierRole).toString().toStdString());
    }
    return identifiers;
}

// Null for an index outside the list, including the -1 that currentRow() gives when there is no
// current item.
RuleRow* RulesView::row(int index) const {
    QListWidgetItem* item = list_->item(index);
    return item != nullptr ? qobject_cast<RuleRow*>(list_->itemWidget(item)) : nullptr;
}

// The comparison covers order as well as content. Going from rules a, b to b, a rebuilds, because
// a row keeps the index it was made with; changing only the minutes of b leaves the identifiers
// equal and updates the rows in place.
void RulesView::rulesChanged() {
    std::vector<std::string> identifiers;
    for (const AppRule& rule : preferences_.rules()) {
        identifiers.push_back(rule.bundleIdentifier);
    }
    // An edit in a row keeps the list as it is: rebuilding would take the focus away from the
    // field being typed in.
    if (identifiers == shownIdentifiers_) {
        refreshRows();
    } else {
        rebuildRows();
    }
    refreshPlaceholder();
    refreshAddRunning();
    otherAppsRow_->display(preferences_.otherApps(), preferences_.rules());
}

void RulesView::rebuildRows() {
    // Read before clear(), which destroys the items the selection is taken from. Identifiers whose
    // rule is gone simply match nothing below.
    const std::set<std::string> selected = selection();
    // Only structural changes rebuild, and none comes from inside a row, so no row is
    // deleted while one of its own signals runs.
    list_->clear();
    shownIdentifiers_.clear();
    const std::vector<AppRule>& rules = preferences_.rules();
    QList<QWidget*> rows;
    for (std::size_t index = 0; index < rules.size(); ++index) {
        const AppRule& rule = rules[index];
        auto* item = new QListWidgetItem(list_);
        item->setData(identifierRole, QString::fromStdString(rule.bundleIdentifier));
        auto* row = new RuleRow(preferences_, workspace_, index, rule, preferences_.otherApps());
        // Width 0 keeps a long name from asking for more room than the list has. The height must
        // be given here, since the list does not measure the widget set on an item.
        item->setSizeHint(QSize(0, row->sizeHint().height()));
        // The row was made without a parent; this call hands it to the list, which deletes it
        // together with its item.
        list_->setItemWidget(item, row);
        rows << row;
        item->setSelected(selected.count(rule.bundleIdentifier) != 0);
        shownIdentifiers_.push_back(rule.bundleIdentifier);
    }
    // Tab goes through the rows in the list before the buttons under it.
    TabOrder::placeAfter(list_, rows);
    // Deselecting a new item changes nothing and sends no signal. If none of the selected
    // identifiers survived, the loop has not triggered the selection handler, and Remove would
    // keep its old state without this.
    remove_->setEnabled(!selection().empty());
    showSelection();
}

// Goes over the whole list rather than the items that changed; RuleRow::setSelected returns at
// once when its state is already right.
void RulesView::showSelection() {
    for (int i = 0; i < list_->count(); ++i) {
        if (RuleRow* shown = row(i)) {
            shown->setSelected(list_->item(i)->isSelected());
        }
    }
}

// Relies on the rows still standing in the order of the rules. The handler for otherAppsChanged
// gets here without comparing identifiers, so the loop stops at the shorter of the two: with three
// rows and two rules, only the first two rows are updated.
void RulesView::refreshRows() {
    const std::vector<AppRule>& rules = preferences_.rules();
    for (int i = 0; i < list_->count() && static_cast<std::size_t>(i) < rules.size(); ++i) {
        if (RuleRow* shown = row(i)) {
            shown->display(rules[static_cast<std::size_t>(i)], preferences_.otherApps());
        }
    }
}

// The text depends on the mode for other apps as well as on the list being empty, so a change of
// either has to come through here. Never is suggested only when that mode is not leaveAlone, as
// there is otherwise no general rule to be kept out of.
void RulesView::refreshPlaceholder() {
    const bool empty = preferences_.rules().empty();
    placeholder_->setVisible(empty);
    if (empty) {
        placeholder_->setContent(QStringLiteral("sparkles"), tr("No Apps Yet"),
                                 preferences_.otherApps().mode != OtherAppsRule::Mode::leaveAlone
                                     ? tr("Add an app to give it its own rule, or Never.")
                                     : tr("Add an app such as Slack or Mail."));
    }
}

// The menu is filled ahead of being opened, so it must be renewed when the running apps or the
// rules change. With apps a and b running and a rule for exactly a, it offers b; once both have
// rules, the button is disabled instead of opening an empty menu.
void RulesView::refreshAddRunning() {
    // Choosing one of these actions adds a rule, which refreshes this menu: the action must
    // outlive its own trigger, so it leaves the menu now and is deleted on the next turn.
    for (QAction* shown : addRunningMenu_->actions()) {
        addRunningMenu_->removeAction(shown);
        shown->deleteLater();
    }
    const std::vector<AppRule> drafts =
        RuleDrafts::runningAppsWithoutRule(running_->apps(), preferences_.rules());
    for (const AppRule& draft : drafts) {
        QAction* action = addRunningMenu_->addAction(QString::fromStdString(draft.name));
        // The draft is captured by value because the vector it comes from is gone by the time the
        // action is chosen.
        connect(action, &QAction::triggered, this, [this, draft] { preferences_.addRule(draft); });
    }
    addRunning_->setEnabled(!drafts.empty());
}

void RulesView::addApps() {
    std::optional<std::string> own;
    if (const std::optional<QString> identifier = workspace_.ownBundleIdentifier()) {
        own = identifier->toStdString();
    }
    // Apps are stored one at a time, so rulesChanged() can run in the middle of this loop. The
    // loop walks the picker's own result, not the stored rules, and is not disturbed by a rebuild.
    for (const AppRule& draft : AppPicker::pickApps(chooser_, applicationsFolder, own)) {
        preferences_.addRule(draft);
    }
}

bool RulesView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is ignored, while Tab with Ctrl, Alt or the like goes on to the default
        // handling. Shift+Tab normally arrives as Key_Backtab and is not caught here either.
        if (key->key() == Qt::Key_Tab && (key->modifiers() & ~Qt::KeypadModifier) == 0) {
            if (RuleRow* current = row(list_->currentRow())) {
                SegmentedControl* action = current->actionControl();
                // Focus goes to the segment of the current action, or to the first one if none is
                // selected. Without a current row or an enabled segment, the list handles Tab
                // itself.
                QAbstractButton* first = action->segment(action->selected().value_or(0));
                if (first != nullptr && first->isEnabled()) {
                    first->setFocus(Qt::TabFocusReason);
                    // Consumes the key; otherwise the list would handle the same Tab and could
                    // move the focus once more.
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RulesView::removeSelected() {
    // Copied before the selection is cleared, as it would be empty afterwards. Clearing first also
    // disables Remove through the selection handler, before the store changes and the rows are
    // rebuilt.
    const std::set<std::string> selected = selection();
    list_->clearSelection();
    preferences_.removeRules(selected);
}

} // namespace lullwick
