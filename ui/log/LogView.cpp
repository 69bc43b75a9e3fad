// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/log/LogView.h"

#include "monitor/engine/RizuLogStore.h"
#include "monitor/workspace/Workspace.h"
#include "ui/log/FreedMemoryBanner.h"
#include "ui/log/LogModel.h"
#include "ui/log/LogRow.h"
#include "ui/settings/TabSymbols.h"
#include "ui/system/AppLauncher.h"
#include "ui/widgets/EmptyContentPlaceholder.h"
#include "ui/widgets/FocusStyle.h"
#include "ui/widgets/PaletteFollower.h"
#include "ui/widgets/SecondaryStyle.h"
#include "ui/widgets/SegmentedControl.h"
#include "ui/widgets/TabOrder.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace lullwick {

// Builds the tab from top to bottom: warning, banner, filter with Clear button, then the list.
// Afterwards the log's changes reach the view by two ways: `follow` updates everything around the
// list, while the model's own signals bring `refreshReopen` to the rows. No launcher is set yet,
// so Reopen buttons first appear after `setLauncher`.
LogView::LogView(RizuLogStore& log, const Workspace& workspace, const Clock& clock,
                 const QTimeZone& zone, const QLocale& locale, QWidget* parent)
    : QWidget(parent), log_(log), workspace_(workspace), unreadable_(new QWidget(this)),
      banner_(new FreedMemoryBanner([this] { confirmReset(); }, zone, locale, this)),
      filter_(new SegmentedControl({tr("All"), tr("Problems")}, this)),
      clear_(new QPushButton(tr("&Clear Log…"), this)), list_(new QListView(this)),
      model_(new LogModel(log, workspace, clock, zone, locale, this)),
      placeholder_(new EmptyContentPlaceholder(this)) {
    setObjectName(QStringLiteral("logView"));
    auto* layout = new QVBoxLayout(this);

    auto* warningLayout = new QHBoxLayout(unreadable_);
    warningLayout->setContentsMargins(0, 0, 0, 0);
    auto* warningSymbol = new QLabel(unreadable_);
    auto* warningText =
        new QLabel(tr("The saved log could not be read and has been kept. New entries are "
                      "available only until Lullwick quits. Restore the log from a backup or "
                      "contact support."),
                   unreadable_);
    warningText->setWordWrap(true);
    SecondaryStyle::apply(warningText);
    warningText->setObjectName(QStringLiteral("unreadableLogText"));
    // The pixmap has its colour painted in, so it must be drawn again when the palette changes. It
    // takes the colour from the text's palette, not its own, so that symbol and text match.
    PaletteFollower::follow(warningSymbol, [warningSymbol, warningText] {
        warningSymbol->setPixmap(
            TabSymbols::pixmap(QStringLiteral("exclamationmark.triangle"), 16,
                               warningText->palette().color(QPalette::WindowText),
                               warningSymbol->devicePixelRatioF()));
    });
    warningSymbol->setAlignment(Qt::AlignTop);
    warningLayout->addWidget(warningSymbol);
    warningLayout->addWidget(warningText, 1);
    layout->addWidget(unreadable_);

    layout->addWidget(banner_);

    auto* controls = new QHBoxLayout;
    filter_->setAccessibleName(tr("Show"));
    filter_->setSelected(0);
    controls->addWidget(filter_);
    controls->addStretch();
    controls->addWidget(clear_);
    layout->addLayout(controls);

    list_->setModel(model_);
    // A view does not own its delegate, so the list is made its parent to delete it. `rows_` is
    // kept because `refreshReopen` tells it how much room each cell needs.
    rows_ = new LogRow(list_);
    list_->setItemDelegate(rows_);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Lays the rows out again when the list is resized, which text that wraps to the width needs.
    list_->setResizeMode(QListView::Adjust);
    list_->setWordWrap(true);
    list_->setAccessibleName(tr("Log"));
    FocusStyle::showFocusOn(list_);
    auto* listArea = new QGridLayout;
    // List and placeholder share one grid cell, so the placeholder appears in the list's area
    // without moving anything when it is shown or hidden.
    listArea->addWidget(list_, 0, 0);
    listArea->addWidget(placeholder_, 0, 0);
    layout->addLayout(listArea, 1);

    connect(filter_, &SegmentedControl::chosen, this, [this](int index) {
        // Index 1 is "Problems", by the order of the labels given to the control. The model must
        // filter first, because the placeholder depends on the rows left afterwards.
        model_->setOnlyProblems(index == 1);
        refreshPlaceholder();
    });
    connect(clear_, &QPushButton::clicked, this, &LogView::confirmClear);
    connect(&log_, &RizuLogStore::logChanged, this, &LogView::follow);
    // Rows move and change under the model's own signals; their buttons follow.
    connect(model_, &QAbstractItemModel::modelReset, this, &LogView::refreshReopen);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &LogView::refreshReopen);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &LogView::refreshReopen);
    connect(model_, &QAbstractItemModel::dataChanged, this, &LogView::refreshReopen);
    // An app that starts or quits changes whether its rows may offer Reopen, though no log entry
    // changes.
    connect(&workspace, &Workspace::runningApplicationsChanged, this, &LogView::refreshReopen);
    follow();
}

void LogView::setLauncher(AppLauncher* launcher) {
    launcher_ = launcher;
    refreshReopen();
}

// Decides what a row's corner holds; no value means nothing at all. The result of an earlier
// attempt is looked up before the running apps, so a reopened entry goes on saying "Reopened"
// while its app runs. Other entries of that app without a result lose their button during that
// time.
std::optional<LogView::Reopen> LogView::reopenState(int row) const {
    const QModelIndex index = model_->index(row);
    if (launcher_ == nullptr || !index.data(LogModel::appQuitRole).toBool()) {
        return std::nullopt;
    }
    const auto done = reopened_.constFind(index.data(LogModel::idRole).toString());
    if (done != reopened_.cend()) {
        return *done;
    }
    const QString id = index.data(LogModel::bundleIdentifierRole).toString();
    for (const RunningApplicationPtr& app : workspace_.runningApplications()) {
        if (app && !app->isTerminated() && app->bundleIdentifier() == id) {
            return std::nullopt;
        }
    }
    return workspace_.applicationLocation(id) ? Reopen::offered : Reopen::missing;
}

// Empty both for a row that offers the button and for one with nothing in its corner; only the
// remaining states have a note.
QString LogView::reopenText(int row) const {
    switch (reopenState(row).value_or(Reopen::offered)) {
    case Reopen::offered:
        return {};
    case Reopen::reopened:
        return tr("Reopened");
    case Reopen::missing:
        // Without a desktop entry there is no command to start: the app may well be
        // installed (xcalc has none), or it was removed.
        return tr("Can't reopen: Lullwick does not know how to start this app.");
    case Reopen::failed:
        return tr("Can't reopen: the app did not start.");
    case Reopen::noTerminal:
        return tr("Can't reopen: the app runs in a terminal, and no terminal was found.");
    }
    return {};
}

// Null when the row has no cell, and also when its cell holds a note instead of a button.
QPushButton* LogView::reopenButton(int row) const {
    QWidget* cell = list_->indexWidget(model_->index(row));
    return cell != nullptr ? cell->findChild<QPushButton*>() : nullptr;
}

// Brings each row's cell in line with `reopenState`. It runs on every model change and whenever
// the running apps change, so it replaces only cells whose content differs. Rebuilding all of them
// would take the keyboard focus from a button in use.
void LogView::refreshReopen() {
    bool made = false;
    for (int row = 0; row < model_->rowCount(); ++row) {
        const QModelIndex index = model_->index(row);
        const std::optional<Reopen> state = reopenState(row);
        if (!state) {
            if (list_->indexWidget(index) != nullptr) {
                list_->setIndexWidget(index, nullptr);
                rows_->setCorner(index.data(LogModel::idRole).toString(), {});
            }
            continue;
        }
        // The key joins state and entry id, so a cell is kept only while it shows the same state
        // for the same entry. The id matters because the button's click handler holds that entry's
        // values.
        const QString key = QStringLiteral("%1/%2")
                                .arg(static_cast<int>(*state))
                                .arg(index.data(LogModel::idRole).toString());
        QWidget* cell = list_->indexWidget(index);
        if (cell != nullptr && cell->property("reopenKey").toString() == key) {
            continue;
        }
        // The cell lies over the drawn row and leaves it visible; only its corner holds
        // anything.
        cell = new QWidget;
        cell->setProperty("reopenKey", key);
        auto* layout = new QHBoxLayout(cell);
        layout->setContentsMargins(0, 0, 8, 6);
        layout->addStretch();
        QWidget* corner = nullptr;
        if (*state == Reopen::offered) {
            auto* button = new QPushButton(tr("Reopen"), cell);
            corner = button;
            const QString name = index.data(LogModel::appNameRole).toString();
            button->setAccessibleName(tr("Reopen %1").arg(name));
            const QString entryId = index.data(LogModel::idRole).toString();
            const QString bundleIdentifier = index.data(LogModel::bundleIdentifierRole).toString();
            // The handler captures the ids, not the row: new entries shift the rows, and a stored
            // row number could then reopen the wrong app.
            connect(button, &QPushButton::clicked, this,
                    [this, entryId, bundleIdentifier] { reopen(entryId, bundleIdentifier); });
            button->installEventFilter(this);
            layout->addWidget(button, 0, Qt::AlignBottom);
        } else {
            auto* label = new QLabel(reopenText(row), cell);
            corner = label;
            SecondaryStyle::apply(label);
            layout->addWidget(label, 0, Qt::AlignBottom);
        }
        // The list takes ownership of the cell and disposes of the one it replaces, so nothing is
        // deleted here.
        list_->setIndexWidget(index, cell);
        // The row makes room for what the cell shows, so that it covers none of the row's text.
        rows_->setCorner(index.data(LogModel::idRole).toString(),
                         corner->sizeHint() + QSize(layout->contentsMargins().right(),
                                                    layout->contentsMargins().bottom()));
        made = true;
    }
    if (made) {
        // A button made for a new entry at the top would otherwise come last in the Tab order.
        QList<QWidget*> cells;
        for (int row = 0; row < model_->rowCount(); ++row) {
            if (QWidget* cell = list_->indexWidget(model_->index(row))) {
                cells << cell;
            }
        }
        // Needed only when a cell was made, as kept cells keep their place. The cells are
        // collected from the top row down, so Tab walks them in the order they are seen.
        TabOrder::placeAfter(list_, cells);
    }
}

bool LogView::eventFilter(QObject* watched, QEvent* event) {
    // A Reopen button reached with Tab comes into sight with its row.
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        auto* button = qobject_cast<QWidget*>(watched);
        // Only keyboard focus scrolls. A clicked button is already in sight, and moving the list
        // under the pointer would be unwelcome.
        if (button != nullptr &&
            (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)) {
            for (int row = 0; row < model_->rowCount(); ++row) {
                const QModelIndex index = model_->index(row);
                // The button's parent is the cell built in `refreshReopen`, so comparing cells
                // finds the row as it stands now, even after rows have moved.
                if (list_->indexWidget(index) == button->parentWidget()) {
                    list_->scrollTo(index);
                    break;
                }
            }
        }
    }
    // The event is only watched, not consumed, so the button still takes its focus as usual.
    return QWidget::eventFilter(watched, event);
}

// Starts the app and records the result under the entry's id, where `reopenState` finds it. An
// entry with a recorded result is not tried again, whether it worked or not.
void LogView::reopen(const QString& entryId, const QString& bundleIdentifier) {
    if (launcher_ == nullptr || reopened_.contains(entryId)) {
        return;
    }
    // The location is looked up afresh, since the app may have been removed after the button was
    // made. In that case the row changes to the note without a launch.
    const std::optional<QString> path = workspace_.applicationLocation(bundleIdentifier);
    if (!path) {
        reopened_.insert(entryId, Reopen::missing);
        refreshReopen();
        return;
    }
    // The result may arrive after the view is gone, so the callback holds a guarded pointer and
    // gives up when it is null. The entry's id is copied for the same reason: the button that held
    // it may have been replaced by then.
    launcher_->launch(*path, [self = QPointer<LogView>(this), entryId](AppLauncher::Result r) {
        if (!self) {
            return;
        }
        self->reopened_.insert(entryId, r == AppLauncher::Result::started      ? Reopen::reopened
                                        : r == AppLauncher::Result::missing    ? Reopen::missing
                                        : r == AppLauncher::Result::noTerminal ? Reopen::noTerminal
                                                                               : Reopen::failed);
        self->refreshReopen();
    });
}

LogView::~LogView() = default;

bool LogView::onlyProblems() const {
    return model_->onlyProblems();
}

// Updates what lies around the list from the store: the warning, the total, the Clear button and
// the placeholder. It runs once from the constructor, so the first display is right before any
// change is signalled.
void LogView::follow() {
    unreadable_->setVisible(log_.hasUnreadableLog());
    banner_->display(log_.log().freed);
    clear_->setEnabled(!log_.log().entries.empty());
    refreshPlaceholder();
}

// Counts the rows left after filtering, then asks the store why there are none. With five entries
// and no problem among them, the Problems filter gives 0 rows and "No Problems"; with an empty
// log, either filter gives "Nothing Tidied Yet".
void LogView::refreshPlaceholder() {
    const bool empty = model_->rowCount() == 0;
    placeholder_->setVisible(empty);
    if (!empty) {
        return;
    }
    if (model_->onlyProblems() && !log_.log().entries.empty()) {
        placeholder_->setContent(QStringLiteral("checkmark.circle"), tr("No Problems"),
                                 tr("Every hide and quit worked."));
    } else {
        placeholder_->setContent(
            QStringLiteral("list.bullet.rectangle"), tr("Nothing Tidied Yet"),
            tr("Apps Lullwick hides or quits show up here, with whether it worked."));
    }
}

// Does nothing while its question is already open or when there is nothing to clear. The box opens
// without blocking, so the answer arrives in the `finished` handler and the log can change
// meanwhile. The count in the text is the one from when the box opened.
void LogView::confirmClear() {
    if (clearConfirmation_ || log_.log().entries.empty()) {
        return;
    }
    // The question is the box's text; a title bar as narrow as the box would cut it short.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Lullwick"),
                                tr("Clear the log?"), QMessageBox::Cancel, this);
    box->setObjectName(QStringLiteral("clearConfirmation"));
    box->setInformativeText(tr("This removes all %n entries. Your rules and the memory freed so "
                               "far stay as they are.",
                               nullptr, static_cast<int>(log_.log().entries.size())));
    QPushButton* clear = box->addButton(tr("&Clear Log"), QMessageBox::DestructiveRole);
    // Return then picks Cancel, so clearing takes a deliberate choice.
    box->setDefaultButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this, box, clear] {
        // Compares the button itself, because the result code of a custom button does not tell
        // which one was pressed. Closing the box in any other way leaves the log alone.
        if (box->clickedButton() == clear) {
            log_.clear();
        }
    });
    clearConfirmation_ = box;
    box->open();
}

// Reached through the callback given to the banner. It works like `confirmClear`, but resets only
// the total and does not look at the entries, since a total can outlast a cleared log.
void LogView::confirmReset() {
    if (resetConfirmation_) {
        return;
    }
    auto* box =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Lullwick"),
                        tr("Start counting freed memory again?"), QMessageBox::Cancel, this);
    box->setObjectName(QStringLiteral("resetConfirmation"));
    box->setInformativeText(tr("The total goes back to zero. The log itself stays."));
    QPushButton* reset = box->addButton(tr("&Reset Count"), QMessageBox::DestructiveRole);
    box->setDefaultButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this, box, reset] {
        if (box->clickedButton() == reset) {
            log_.resetFreed();
        }
    });
    resetConfirmation_ = box;
    box->open();
}

// Whether a time needs its day depends on when it is shown: an entry from 23:50 needs it at 00:10,
// although nothing in the log has changed to trigger an update.
void LogView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // "Today" moves on while the window is closed.
    model_->refreshTimes();
}

} // namespace lullwick
