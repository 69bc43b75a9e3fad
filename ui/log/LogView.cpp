#include "ui/log/LogView.h"

#include "monitor/RizuLogStore.h"
#include "ui/log/FreedMemoryBanner.h"
#include "ui/log/LogModel.h"
#include "ui/log/LogRow.h"
#include "ui/settings/TabSymbols.h"
#include "ui/widgets/EmptyContentPlaceholder.h"
#include "ui/widgets/SecondaryStyle.h"
#include "ui/widgets/SegmentedControl.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace lullwick {

LogView::LogView(RizuLogStore& log, const Workspace& workspace, const Clock& clock,
                 const QTimeZone& zone, const QLocale& locale, QWidget* parent)
    : QWidget(parent), log_(log), unreadable_(new QWidget(this)),
      banner_(new FreedMemoryBanner([this] { confirmReset(); }, zone, locale, this)),
      filter_(new SegmentedControl({tr("All"), tr("Problems")}, this)),
      clear_(new QPushButton(tr("Clear Log…"), this)), list_(new QListView(this)),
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
    warningSymbol->setPixmap(TabSymbols::pixmap(QStringLiteral("exclamationmark.triangle"), 16,
                                                warningText->palette().color(QPalette::WindowText),
                                                devicePixelRatioF()));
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
    list_->setItemDelegate(new LogRow(list_));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setResizeMode(QListView::Adjust);
    list_->setWordWrap(true);
    list_->setAccessibleName(tr("Log"));
    auto* listArea = new QGridLayout;
    listArea->addWidget(list_, 0, 0);
    listArea->addWidget(placeholder_, 0, 0);
    layout->addLayout(listArea, 1);

    connect(filter_, &SegmentedControl::chosen, this, [this](int index) {
        model_->setOnlyProblems(index == 1);
        refreshPlaceholder();
    });
    connect(clear_, &QPushButton::clicked, this, &LogView::confirmClear);
    connect(&log_, &RizuLogStore::logChanged, this, &LogView::follow);
    follow();
}

LogView::~LogView() = default;

bool LogView::onlyProblems() const {
    return model_->onlyProblems();
}

void LogView::follow() {
    unreadable_->setVisible(log_.hasUnreadableLog());
    banner_->display(log_.log().freed);
    clear_->setEnabled(!log_.log().entries.empty());
    refreshPlaceholder();
}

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

void LogView::confirmClear() {
    if (clearConfirmation_ || log_.log().entries.empty()) {
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Clear the log?"), tr("Clear the log?"),
                                QMessageBox::Cancel, this);
    box->setObjectName(QStringLiteral("clearConfirmation"));
    box->setInformativeText(tr("This removes all %n entries. Your rules and the memory freed so "
                               "far stay as they are.",
                               nullptr, static_cast<int>(log_.log().entries.size())));
    QPushButton* clear = box->addButton(tr("Clear Log"), QMessageBox::DestructiveRole);
    box->setDefaultButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this, box, clear] {
        if (box->clickedButton() == clear) {
            log_.clear();
        }
    });
    clearConfirmation_ = box;
    box->open();
}

void LogView::confirmReset() {
    if (resetConfirmation_) {
        return;
    }
    auto* box =
        new QMessageBox(QMessageBox::Warning, tr("Start counting freed memory again?"),
                        tr("Start counting freed memory again?"), QMessageBox::Cancel, this);
    box->setObjectName(QStringLiteral("resetConfirmation"));
    box->setInformativeText(tr("The total goes back to zero. The log itself stays."));
    QPushButton* reset = box->addButton(tr("Reset Count"), QMessageBox::DestructiveRole);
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

void LogView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // "Today" moves on while the window is closed.
    model_->refreshTimes();
}

} // namespace lullwick
