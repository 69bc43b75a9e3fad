// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/apps/InstalledAppsDialog.h"

#include "ui/settings/TabSymbols.h"
#include "ui/widgets/FocusStyle.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace lullwick {

namespace {

// Lets the user pick installed apps from a searchable list and records how the dialog was left.
// The constructor sorts the entries into rows; typing runs filter, which hides rows and keeps the
// selection among those still shown, and the selection decides whether Add is enabled. Once the
// dialog closes, the caller reads the answer and, for an add, chosenPaths. Each row carries its
// own path and ID under these roles, so no separate table has to be kept in step with the list.
constexpr int pathRole = Qt::UserRole;
// Kept apart from the row's text, which is usually the name, because filter searches both.
constexpr int idRole = Qt::UserRole + 1;

// Arrows typed in the search field move through the list, as in a launcher's search.
class ArrowsToList : public QObject {
public:
    ArrowsToList(QListWidget* list, QObject* parent) : QObject(parent), list_(list) {}

protected:
    // Returning true keeps the key from the search field, so typing can go on there while the list
    // moves.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_PageDown ||
                key == Qt::Key_PageUp) {
                // The event goes on with its modifiers, so Shift+Down extends the selection as it
                // would in the list itself.
                QCoreApplication::sendEvent(list_, event);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QListWidget* list_;
};

} // namespace

// The rows and buttons are made before the signals are connected, so filling the list runs no
// handler and add_ exists when the first one does.
InstalledAppsDialog::InstalledAppsDialog(const QList<DesktopEntry>& entries, QWidget* parent)
    : QDialog(parent), search_(new QLineEdit(this)), list_(new QListWidget(this)) {
    setObjectName(QStringLiteral("installedAppsDialog"));
    setWindowTitle(tr("Add Apps"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(tr("Choose the apps to give a rule of their own."), this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    search_->setPlaceholderText(tr("Search"));
    search_->setAccessibleName(tr("Search installed apps"));
    search_->setClearButtonEnabled(true);
    search_->installEventFilter(new ArrowsToList(list_, this));
    layout->addWidget(search_);

    list_->setAccessibleName(tr("Installed apps"));
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setIconSize(QSize(24, 24));
    list_->setUniformItemSizes(true);
    FocusStyle::showFocusOn(list_);
    layout->addWidget(list_, 1);

    // By name as the user's language sorts them, numbers by value; one line per ID.
    // Helpers that ask not to be shown among the apps to start are left out here too.
    QList<DesktopEntry> sorted;
    for (const DesktopEntry& entry : entries) {
        if (!entry.noDisplay) {
            sorted << entry;
        }
    }
    // The C locale compares code points and ignores numeric mode, as the rules' order knows.
    QLocale locale;
    if (locale.language() == QLocale::C) {
        locale = QLocale(QLocale::English);
    }
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Numeric mode puts "App 2" before "App 10". Names that differ only in case compare equal, and
    // the stable sort leaves them in the order they came.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&collator](const DesktopEntry& a, const DesktopEntry& b) {
                         return collator.compare(a.name, b.name) < 0;
                     });
    for (const DesktopEntry& entry : sorted) {
        // Passing list_ to the constructor appends the row and gives the list ownership of it.
        auto* item = new QListWidgetItem(TabSymbols::appIcon(entry.icon),
                                         entry.name.isEmpty() ? entry.id : entry.name, list_);
        item->setData(pathRole, entry.path);
        item->setData(idRole, entry.id);
        item->setToolTip(entry.id);
    }

    auto* buttons = new QDialogButtonBox(this);
    // The button box sends neither accepted nor rejected for a ResetRole button, so only the click
    // handler below closes the dialog.
    QPushButton* browse = buttons->addButton(tr("&Browse Files…"), QDialogButtonBox::ResetRole);
    browse->setToolTip(tr("Choose the desktop file of an app that is not listed."));
    buttons->addButton(QDialogButtonBox::Cancel);
    add_ = buttons->addButton(tr("&Add"), QDialogButtonBox::AcceptRole);
    // Return in the search field presses this button, which is why filter keeps a row selected
    // when it can.
    add_->setDefault(true);
    add_->setEnabled(false);
    layout->addWidget(buttons);

    connect(search_, &QLineEdit::textChanged, this, &InstalledAppsDialog::filter);
    connect(list_, &QListWidget::itemSelectionChanged, this,
            [this] { add_->setEnabled(!chosenPaths().isEmpty()); });
    // Activating one row adds the whole selection, not just that row.
    connect(list_, &QListWidget::itemActivated, this, [this] {
        if (!chosenPaths().isEmpty()) {
            answer_ = Answer::add;
            accept();
        }
    });
    connect(add_, &QPushButton::clicked, this, [this] {
        answer_ = Answer::add;
        accept();
    });
    connect(browse, &QPushButton::clicked, this, [this] {
        // Closes with the same result code as Add, so the caller must go by the answer and not by
        // what exec returns.
        answer_ = Answer::browse;
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        answer_ = Answer::cancel;
        reject();
    });
    resize(420, 480);
    search_->setFocus();
}

// Walks the rows from the top, so the paths come in the list's order, not in the order of the
// clicks.
QStringList InstalledAppsDialog::chosenPaths() const {
    QStringList paths;
    for (int i = 0; i < list_->count(); ++i) {
        const QListWidgetItem* item = list_->item(i);
        if (item->isSelected() && !item->isHidden()) {
            paths << item->data(pathRole).toString();
        }
    }
    return paths;
}

QStringList InstalledAppsDialog::shownNames() const {
    QStringList names;
    for (int i = 0; i < list_->count(); ++i) {
        if (!list_->item(i)->isHidden()) {
            names << list_->item(i)->text();
        }
    }
    return names;
}

// Without words, all_of is true and every row shows. With "edit text", a row named "Text Editor"
// stays, since both words are found in it.
void InstalledAppsDialog::filter(const QString& text) {
    // Words in any order, each found in the name or the ID.
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QListWidgetItem* first = nullptr;
    for (int i = 0; i < list_->count(); ++i) {
        QListWidgetItem* item = list_->item(i);
        const QString name = item->text();
        const QString id = item->data(idRole).toString();
        const bool shown = std::all_of(words.begin(), words.end(), [&](const QString& word) {
            return name.contains(word, Qt::CaseInsensitive) ||
                   id.contains(word, Qt::CaseInsensitive);
        });
        item->setHidden(!shown);
        if (!shown) {
            // A row hidden by the search loses its selection for good: clearing the field shows it
            // again, but unselected.
            item->setSelected(false);
        } else if (first == nullptr) {
            first = item;
        }
    }
    // The best match is ready for Return.
    if (first != nullptr && list_->selectedItems().isEmpty()) {
        list_->setCurrentItem(first);
        first->setSelected(true);
    }
    // Hiding a row changes what chosenPaths gives without being a selection change, so the button
    // is settled here once all rows are done.
    add_->setEnabled(!chosenPaths().isEmpty());
}

} // namespace lullwick
