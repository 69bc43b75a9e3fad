// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/log/LogModel.h"

#include "monitor/engine/RizuLogStore.h"
#include "monitor/engine/RunningApps.h"
#include "monitor/time/Clock.h"
#include "ui/settings/TabSymbols.h"

#include <QDateTime>
#include <QIcon>
#include <algorithm>
#include <map>

namespace lullwick {

// Turns the entries of the log store into finished rows of text for a list view. Each change of
// the log runs follow(), which builds the rows anew, compares their ids with the shown ones and
// reports the smallest change it can. Texts such as the time depend on the current day, so a timer
// set by armDayChange() calls refreshTimes() and is then set again for the next midnight. rows_
// must match what the view has been told, so code that adds or removes rows does so between the
// begin and end calls of the base class.
LogModel::LogModel(const RizuLogStore& log, const Workspace& workspace, const Clock& clock,
                   const QTimeZone& zone, const QLocale& locale, QObject* parent)
    : QAbstractListModel(parent), log_(log), workspace_(workspace), clock_(clock), zone_(zone),
      locale_(locale) {
    rows_ = shownRows();
    connect(&log_, &RizuLogStore::logChanged, this, &LogModel::follow);
    dayChange_.setSingleShot(true);
    // Qt's default coarse timer may be off by 5 percent, which over a wait of 10 hours is half an
    // hour and could fire well before midnight.
    dayChange_.setTimerType(Qt::PreciseTimer);
    connect(&dayChange_, &QTimer::timeout, this, [this] {
        refreshTimes();
        armDayChange();
    });
    armDayChange();
}

void LogModel::armDayChange() {
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(
        static_cast<qint64>(clock_.now().unixSeconds() * 1000.0), zone_);
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0), zone_);
    // A moment past midnight, so that the texts are worked out on the new day.
    constexpr qint64 slackMs = 1000;
    // At 23:59:30 this gives 30000 ms, and the timer runs for 31000 ms. The upper bound of 48
    // hours is 172800000 ms, which fits the int that start() takes; the lower bound keeps the
    // delay from being negative.
    const qint64 delayMs = std::clamp<qint64>(now.msecsTo(midnight), 0, 48LL * 3600 * 1000);
    dayChange_.start(static_cast<int>(delayMs + slackMs));
}

void LogModel::setOnlyProblems(bool onlyProblems) {
    if (onlyProblems == onlyProblems_) {
        return;
    }
    onlyProblems_ = onlyProblems;
    // The filter can add or drop rows anywhere in the list, so the view is told to start afresh
    // instead of being given single changes.
    beginResetModel();
    rows_ = shownRows();
    endResetModel();
}

int LogModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant LogModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) {
        return {};
    }
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case appNameRole:
        return row.appName;
    case actionTextRole:
        return row.actionText;
    case timeTextRole:
        return row.timeText;
    case fullDateRole:
        return row.fullDate;
    case outcomeTextRole:
        return row.outcomeText;
    case symbolNameRole:
        return row.symbol.name;
    case symbolColourRole:
        return static_cast<int>(row.symbol.colour);
    case freedLineRole:
        return row.freedLine;
    // The cache is mutable because data() is const. It is keyed by bundle identifier, so all
    // entries of one app share one lookup.
    case iconRole: {
        // Finding an icon reads desktop files and the theme; paints ask for it constantly.
        auto found = icons_.find(row.bundleIdentifier);
        if (found == icons_.end()) {
            found = icons_
                        .emplace(row.bundleIdentifier, TabSymbols::appIcon(RunningApps::appIcon(
                                                           row.bundleIdentifier, workspace_)))
                        .first;
        }
        return found->second;
    }
    case idRole:
        return QString::fromStdString(row.id.toString());
    case bundleIdentifierRole:
        return QString::fromStdString(row.bundleIdentifier);
    case appQuitRole:
        return row.appQuit;
    case Qt::AccessibleTextRole: {
        // Read as a sentence: the dot that leads the drawn action is no word.
        QString action = row.actionText;
        if (action.startsWith(QStringLiteral("· "))) {
            action.remove(0, 2);
        }
        QString text = tr("%1: %2, %3. %4").arg(row.appName, action, row.timeText, row.outcomeText);
        if (!row.freedLine.isEmpty()) {
            text += QLatin1Char(' ') + row.freedLine;
        }
        return text;
    }
    default:
        return {};
    }
}

// Replaces the rows without a reset, which is right only while the set of shown entries is
// unchanged. That holds because follow() runs on each change of the log and setOnlyProblems()
// rebuilds the rows itself.
void LogModel::refreshTimes() {
    if (rows_.empty()) {
        return;
    }
    rows_ = shownRows();
    emit dataChanged(index(0), index(rowCount() - 1));
}

std::vector<LogModel::Row> LogModel::shownRows() const {
    // One instant serves all rows, so a list built across midnight does not mix two days.
    const Instant now = clock_.now();
    std::vector<Row> rows;
    for (const RizuLogEntry& entry : log_.log().entries) {
        if (!onlyProblems_ || entry.outcome.isProblem()) {
            rows.push_back(makeRow(entry, now));
        }
    }
    return rows;
}

// The values are given by position and must stay in the order of Row's fields; two swapped
// QStrings would still compile.
LogModel::Row LogModel::makeRow(const RizuLogEntry& entry, Instant now) const {
    return Row{entry.id,
               QString::fromStdString(entry.appName),
               LogText::actionText(entry),
               LogText::timeText(entry.date, now, zone_, locale_),
               LogText::fullDateText(entry.date, zone_, locale_),
               LogText::outcomeText(entry),
               LogText::outcomeSymbol(entry),
               LogText::freedLine(entry, locale_),
               entry.bundleIdentifier,
               entry.action == AppRule::Action::quit &&
                   (entry.outcome == RizuOutcome::quit() ||
                    entry.outcome == RizuOutcome::quitAfterWaiting() ||
                    entry.outcome == RizuOutcome::closedMeanwhile())};
}

void LogModel::follow() {
    std::vector<Row> rows = shownRows();
    const auto sameIds = [](const std::vector<Row>& a, std::size_t aFrom, const std::vector<Row>& b,
                            std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            if (!(a[aFrom + i].id == b[i].id)) {
                return false;
            }
        }
        return true;
    };
    // The usual change is a new entry at the top, perhaps with the oldest dropped at the end,
    // or an entry settled in place: tell the view just that, so it keeps its scroll position.
    std::size_t added = 0;
    // Counts the new entries above the one that was on top. With C, B, A shown and D, C, B in the
    // log, added is 1.
    while (added < rows.size() && !rows_.empty() && !(rows[added].id == rows_.front().id)) {
        ++added;
    }
    // In that example kept is min(3 - 1, 3) = 2. C and B match by id, so A is removed from the end
    // and D inserted at the top. An entry missing from the middle fails the comparison and leads
    // to a reset.
    const std::size_t kept = std::min(rows.size() - added, rows_.size());
    if (rows_.empty() || added == rows.size() || added + kept != rows.size() ||
        !sameIds(rows, added, rows_, kept)) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
        return;
    }
    // The tail goes first, while the kept rows still start at index 0.
    if (kept < rows_.size()) {
        beginRemoveRows(QModelIndex(), static_cast<int>(kept), static_cast<int>(rows_.size()) - 1);
        rows_.resize(kept);
        endRemoveRows();
    }
    if (added > 0) {
        beginInsertRows(QModelIndex(), 0, static_cast<int>(added) - 1);
        rows_.insert(rows_.begin(), rows.begin(),
                     rows.begin() + static_cast<std::ptrdiff_t>(added));
        endInsertRows();
    }
    // Both lists now have added + kept rows in the same order. All are copied over, because an
    // entry may have been settled and the time texts were worked out for a later moment.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows_[i] = rows[i];
    }
    if (!rows_.empty()) {
        emit dataChanged(index(0), index(rowCount() - 1));
    }
}

} // namespace lullwick
