// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/running/UnruledAppsList.h"

#include <QWidget>
#include <cstdint>
#include <set>
#include <string>

class QLabel;
class QPushButton;

namespace lullwick {

class AppMonitor;
class DefaultsStore;
class EmptyContentPlaceholder;
class Preferences;
class RunningAppsList;
class Scheduler;
class UnruledAppRow;
class UnruledAppsModel;
class Workspace;

/// The Running tab: the running apps that the rule for other apps decides about, what will
/// happen to each and when, and a quick way to give one a rule of its own.
class UnruledAppsView : public QWidget {
    Q_OBJECT
public:
    /// All references must outlive the view.
    UnruledAppsView(Preferences& preferences, const AppMonitor& monitor, const Workspace& workspace,
                    Scheduler& scheduler, DefaultsStore& defaults, QWidget* parent = nullptr);

    /// The apps given a rule here since the tab last appeared.
    const std::set<std::string>& addedHere() const { return addedHere_; }
    std::int64_t unruledCount() const;

    UnruledAppsList* list() const { return list_; }
    UnruledAppsModel& model() const { return *model_; }
    /// The controls of the row, made now when it had none (rows out of sight have none).
    UnruledAppRow* row(int index) const;
    /// The row of the app, or none when it is not listed.
    UnruledAppRow* row(const std::string& bundleIdentifier) const;
    EmptyContentPlaceholder* placeholder() const { return placeholder_; }
    QLabel* explanation() const { return explanation_; }
    QLabel* countLabel() const { return count_; }
    QPushButton* changeRuleButton() const { return changeRule_; }
    RunningAppsList& running() const { return *running_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    Preferences& preferences_;
    const AppMonitor& monitor_;
    const Workspace& workspace_;
    DefaultsStore& defaults_;
    RunningAppsList* running_;
    std::set<std::string> addedHere_;
    UnruledAppsModel* model_;
    QLabel* explanation_;
    UnruledAppsList* list_;
    EmptyContentPlaceholder* placeholder_;
    QLabel* count_;
    QPushButton* changeRule_;
    /// A tick came while the tab was not shown: its rows follow when it is shown again.
    bool tickedUnseen_ = false;
};

} // namespace lullwick
