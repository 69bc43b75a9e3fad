// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/workspace/catalog/DesktopEntry.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace lullwick {

/// The installed apps by name, with their icons and a search field, to choose one or more
/// from, without the entries marked not to be shown; "Browse Files…" leads to the desktop
/// files of apps not listed.
class InstalledAppsDialog : public QDialog {
    Q_OBJECT
public:
    /// What the user did: chose apps, cancelled, or asked to pick files instead.
    enum class Answer { add, cancel, browse };

    explicit InstalledAppsDialog(const QList<DesktopEntry>& entries, QWidget* parent = nullptr);

    /// The desktop files of the chosen apps, in the list's order.
    QStringList chosenPaths() const;
    Answer answer() const { return answer_; }

    QLineEdit* searchField() const { return search_; }
    QListWidget* list() const { return list_; }
    QPushButton* addButton() const { return add_; }
    /// The names the list shows now, in order.
    QStringList shownNames() const;

private:
    void filter(const QString& text);

    QLineEdit* search_;
    QListWidget* list_;
    QPushButton* add_;
    Answer answer_ = Answer::cancel;
};

} // namespace lullwick
