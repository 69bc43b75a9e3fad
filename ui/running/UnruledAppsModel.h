// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractListModel>
#include <QIcon>
#include <QString>
// moc cannot parse the C++20 library headers the core pulls in, and needs none of them.
#ifndef Q_MOC_RUN
#include "core/AppRule.h"
#endif

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lullwick {

class AppMonitor;
class Preferences;
class Workspace;

/// The rows of the Running tab as values: each listed app's caption, its own rule and the
/// minutes its field shows. Reading the store, the monitor and the workspace happens once per
/// refresh for all rows, and only the rows whose values changed are reported.
class UnruledAppsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        captionRole = Qt::UserRole + 1,
        /// Whether the app has a rule of its own.
        hasOwnRuleRole,
    };

    struct Row {
        AppRule app;
        QString identifier;
        std::optional<AppRule::Action> ownAction;
        std::int64_t shownMinutes = 5;
        /// Minutes typed while the app has no rule yet.
        std::optional<std::int64_t> draftMinutes;
        QString caption;
    };

    /// `onAdd` runs with the app's identifier before a row gives it a rule. All references must
    /// outlive the model.
    UnruledAppsModel(Preferences& preferences, const AppMonitor& monitor,
                     const Workspace& workspace, std::function<void(const std::string&)> onAdd,
                     QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    /// The listed apps, in their order. Rows of apps still listed keep their typed minutes.
    void setApps(const std::vector<AppRule>& listed);
    /// Reads the store, the monitor and the workspace again.
    void refresh();

    const Row& row(int index) const { return rows_.at(static_cast<std::size_t>(index)); }
    /// The row of the app; -1 when it is not listed.
    int indexOf(const std::string& bundleIdentifier) const;
    /// The app's icon, looked up the first time a row is drawn.
    QIcon icon(int index) const;

    /// What the row's controls do.
    void choose(const std::string& bundleIdentifier, AppRule::Action action);
    void commitMinutes(const std::string& bundleIdentifier, std::int64_t value);
    void undo(const std::string& bundleIdentifier);

private:
    Preferences& preferences_;
    const AppMonitor& monitor_;
    const Workspace& workspace_;
    std::function<void(const std::string&)> onAdd_;
    std::vector<Row> rows_;
    mutable std::vector<std::optional<QIcon>> icons_;
};

} // namespace lullwick
