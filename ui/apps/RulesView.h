// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <set>
#include <string>
#include <vector>

class QListWidget;
class QMenu;
class QPushButton;

namespace lullwick {

class AppChooser;
class EmptyContentPlaceholder;
class OtherAppsRow;
class Preferences;
class RuleRow;
class RunningAppsList;
class Scheduler;
class Workspace;

/// The Apps tab: the rules of single apps, the buttons that add and remove them, and the rule
/// for all other apps. Holds no copy of the rules: every edit goes to the store, and the view
/// follows the store.
class RulesView : public QWidget {
    Q_OBJECT
public:
    /// Where the chooser of "Add App…" opens.
    static inline const QString applicationsFolder = QStringLiteral("/usr/share/applications");

    /// All arguments must outlive the view.
    RulesView(Preferences& preferences, const Workspace& workspace, Scheduler& scheduler,
              AppChooser& chooser, QWidget* parent = nullptr);

    /// The bundle identifiers of the selected rows.
    std::set<std::string> selection() const;

    QListWidget* list() const { return list_; }
    RuleRow* row(int index) const;
    EmptyContentPlaceholder* placeholder() const { return placeholder_; }
    QPushButton* addRunningButton() const { return addRunning_; }
    QMenu* addRunningMenu() const { return addRunningMenu_; }
    QPushButton* addAppButton() const { return addApp_; }
    QPushButton* addDefaultsButton() const { return addDefaults_; }
    QPushButton* removeButton() const { return remove_; }
    OtherAppsRow* otherAppsRow() const { return otherAppsRow_; }
    RunningAppsList& running() const { return *running_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rulesChanged();
    void rebuildRows();
    void refreshRows();
    /// Tells each row whether the list shows it selected.
    void showSelection();
    void refreshPlaceholder();
    void refreshAddRunning();
    void addApps();
    void removeSelected();

    Preferences& preferences_;
    const Workspace& workspace_;
    AppChooser& chooser_;
    RunningAppsList* running_;
    QListWidget* list_;
    EmptyContentPlaceholder* placeholder_;
    QPushButton* addRunning_;
    QMenu* addRunningMenu_;
    QPushButton* addApp_;
    QPushButton* addDefaults_;
    QPushButton* remove_;
    OtherAppsRow* otherAppsRow_;
    std::vector<std::string> shownIdentifiers_;
};

} // namespace lullwick
