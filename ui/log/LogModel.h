// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractListModel>
#include <QIcon>
#include <QLocale>
#include <QTimeZone>
#include <QTimer>
// moc cannot parse the C++20 library headers the core pulls in, and needs none of them.
#ifndef Q_MOC_RUN
#include "core/RizuLogEntry.h"
#include "ui/log/LogText.h"
#endif

#include <map>
#include <string>
#include <vector>

namespace lullwick {

class Clock;
class RizuLogStore;
class Workspace;

/// The shown entries of the log, newest first, with their texts worked out once per change
/// of the log rather than on every paint.
class LogModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        appNameRole = Qt::UserRole + 1,
        actionTextRole,
        timeTextRole,
        /// The complete date and time, the tooltip of the time.
        fullDateRole,
        outcomeTextRole,
        /// The symbol's name (QString) and its colour (int of LogText::OutcomeColour).
        symbolNameRole,
        symbolColourRole,
        /// "Freed {bytes}", empty when the entry shows no freed line.
        freedLineRole,
        /// The app's icon (QIcon).
        iconRole,
        /// The entry's id as text.
        idRole,
        /// The app's ID (QString).
        bundleIdentifierRole,
        /// The app was asked to quit and is gone since (bool): it may be reopened.
        appQuitRole,
    };

    /// All references must outlive the model. Times are laid out in `zone` and `locale`.
    LogModel(const RizuLogStore& log, const Workspace& workspace, const Clock& clock,
             const QTimeZone& zone, const QLocale& locale, QObject* parent = nullptr);

    /// Only failed entries while true.
    bool onlyProblems() const { return onlyProblems_; }
    void setOnlyProblems(bool onlyProblems);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    /// Works the texts out again, for a new day; the view calls it when it appears.
    void refreshTimes();

private:
    struct Row {
        Uuid id;
        QString appName;
        QString actionText;
        QString timeText;
        QString fullDate;
        QString outcomeText;
        LogText::OutcomeSymbol symbol;
        QString freedLine;
        std::string bundleIdentifier;
        bool appQuit = false;
    };

    void follow();
    /// "Today" and "yesterday" move at local midnight, also while the window stays open.
    void armDayChange();
    std::vector<Row> shownRows() const;
    Row makeRow(const RizuLogEntry& entry, Instant now) const;

    const RizuLogStore& log_;
    const Workspace& workspace_;
    const Clock& clock_;
    QTimeZone zone_;
    QTimer dayChange_;
    QLocale locale_;
    bool onlyProblems_ = false;
    std::vector<Row> rows_;
    mutable std::map<std::string, QIcon> icons_;
};

} // namespace lullwick
