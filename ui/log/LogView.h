// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QTimeZone>
#include <QWidget>
#include <optional>

class QLabel;
class QListView;
class QPushButton;

namespace lullwick {

class AppLauncher;
class Clock;
class EmptyContentPlaceholder;
class FreedMemoryBanner;
class LogModel;
class LogRow;
class RizuLogStore;
class SegmentedControl;
class Workspace;

/// The Log tab: what Lullwick did and whether it worked, newest first, the memory freed by
/// quitting, a filter for the problems, and clearing the log or the count after a
/// confirmation. It writes nothing but through those two confirmations.
class LogView : public QWidget {
    Q_OBJECT
public:
    /// All references must outlive the view. Times are laid out in `zone` and `locale`.
    LogView(RizuLogStore& log, const Workspace& workspace, const Clock& clock,
            const QTimeZone& zone = QTimeZone::systemTimeZone(), const QLocale& locale = QLocale(),
            QWidget* parent = nullptr);
    ~LogView() override;

    bool onlyProblems() const;
    /// The confirmation showing, or none.
    QMessageBox* clearConfirmation() const { return clearConfirmation_; }
    QMessageBox* resetConfirmation() const { return resetConfirmation_; }

    QWidget* unreadableWarning() const { return unreadable_; }
    FreedMemoryBanner* banner() const { return banner_; }
    SegmentedControl* filter() const { return filter_; }
    QPushButton* clearButton() const { return clear_; }
    QListView* list() const { return list_; }
    LogModel* model() const { return model_; }
    EmptyContentPlaceholder* placeholder() const { return placeholder_; }

    /// With a launcher, each entry of an app that quit and is not running offers to reopen it.
    /// The launcher must outlive the view.
    void setLauncher(AppLauncher* launcher);
    /// What a row says about reopening its app; empty when it says nothing.
    QString reopenText(int row) const;
    /// The row's Reopen button; none when the row offers none.
    QPushButton* reopenButton(int row) const;

    /// Shows the confirmation that clears the log.
    void confirmClear();
    /// Shows the confirmation that starts the freed count again.
    void confirmReset();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Reopen { offered, reopened, missing, failed, noTerminal };

    void follow();
    void refreshPlaceholder();
    void refreshReopen();
    std::optional<Reopen> reopenState(int row) const;
    void reopen(const QString& entryId, const QString& bundleIdentifier);

    RizuLogStore& log_;
    const Workspace& workspace_;
    AppLauncher* launcher_ = nullptr;
    // Per entry id, what came of asking to reopen its app; kept while the window lives.
    QHash<QString, Reopen> reopened_;
    QWidget* unreadable_;
    FreedMemoryBanner* banner_;
    SegmentedControl* filter_;
    QPushButton* clear_;
    QListView* list_;
    LogRow* rows_ = nullptr;
    LogModel* model_;
    EmptyContentPlaceholder* placeholder_;
    QPointer<QMessageBox> clearConfirmation_;
    QPointer<QMessageBox> resetConfirmation_;
};

} // namespace lullwick
