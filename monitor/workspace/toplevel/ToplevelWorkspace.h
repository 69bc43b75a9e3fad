// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ToplevelSource.h"
#include "monitor/workspace/WindowActions.h"
#include "monitor/workspace/Workspace.h"
#include "monitor/workspace/catalog/DesktopEntryCatalog.h"
#include "monitor/workspace/model/AppIdentity.h"
#include "monitor/workspace/model/InstanceModel.h"
#include "monitor/workspace/process/BusNameOwners.h"
#include "monitor/workspace/xwayland/XwaylandClients.h"

#include <QHash>
#include <QSet>
#include <memory>

namespace lullwick {

/// The running applications of a desktop that lists its windows over its own protocol: the
/// source speaks the protocol, and the app-ID rules and the instance model, shared with every
/// desktop, make apps of its windows. Reading the list, a state or an identity asks the source
/// nothing; the model follows the source's batches of changes.
///
/// A window's app is named once, when it first appears, so the same window always has the same
/// app ID, unless the compositor itself names the window's app later or otherwise. Lullwick's own
/// process is listed but never acted on.
class ToplevelWorkspace final : public Workspace, private WindowActions {
    Q_OBJECT
public:
    /// The catalog must outlive the workspace. `busNames`, when given, names apps whose window
    /// carries only a raw app ID by the desktop IDs their process owns on the session bus.
    ToplevelWorkspace(std::unique_ptr<ToplevelSource> source, const DesktopEntryCatalog& catalog,
                      std::optional<QString> ownBundleIdentifier,
                      std::unique_ptr<BusNameOwners> busNames = nullptr, QObject* parent = nullptr);
    ~ToplevelWorkspace() override;

    QList<RunningApplicationPtr> runningApplications() const override;
    std::optional<QString> applicationLocation(const QString& bundleIdentifier) const override;
    QString iconForFile(const QString& path) const override;
    std::optional<QString> ownBundleIdentifier() const override { return ownBundleIdentifier_; }
    std::optional<quint64> memoryFootprint(qint32 processIdentifier) const override;
    QList<qint32> childProcessIdentifiers(qint32 processIdentifier) const override;
    WorkspaceSight sight() const override { return source_->sight(); }
    void fixSight() override { source_->fixSight(); }

    ToplevelSource& source() const { return *source_; }

    /// The session's XWayland, asked before each close: a compositor kills an X11 client that
    /// does not take WM_DELETE_WINDOW when one of its windows is asked to close, so such a
    /// window is never asked. Without it (no XWayland) every window may be asked.
    void setXwaylandClients(std::unique_ptr<XwaylandClients> clients);
    XwaylandClients* xwaylandClients() const { return xwayland_.get(); }

private:
    /// What was decided about a window when it first appeared.
    struct Known {
        qint32 processIdentifier = -1;
        AppIdentity identity;
        /// Named by a raw ID while the bus names were still being learned: named again later.
        bool provisional = false;
        /// Its process was still to be told: named again once it is.
        bool processPending = false;
        /// What the source tells now: the process (-1: not told) and the raw app ID.
        qint32 reportedProcess = -1;
        QString reportedAppId;
        /// The window as the source told it last.
        ToplevelWindow seen;
        /// Listed by the model.
        bool modelled = false;
    };

    void refresh();
    /// Applies the changes the source told; false when the whole list must be compared.
    bool followChanges();
    /// Brings the window's record up to date, as the model is to list it.
    void look(const ToplevelWindow& window, QList<InstanceWindow>& changed, QList<quint64>& removed,
              bool& provisional);
    void forget(quint64 id, QList<quint64>& removed);
    /// The front: the first active window, in the source's order, that the model lists.
    quint64 front(const QList<ToplevelWindow>* windows) const;
    Known identify(const ToplevelWindow& window, const Known* earlier);
    /// The model's record of the window; false while it is not listed.
    bool describe(const ToplevelWindow& window, Known& known, InstanceWindow& record);
    bool canAct() const override;
    void minimize(const QList<quint64>& windows) override;
    qsizetype close(const QList<quint64>& windows) override;
    bool mayClose(quint64 window);

    std::unique_ptr<ToplevelSource> source_;
    const DesktopEntryCatalog& catalog_;
    std::optional<QString> ownBundleIdentifier_;
    std::unique_ptr<BusNameOwners> busNames_;
    std::unique_ptr<XwaylandClients> xwayland_;
    InstanceModel model_;
    QHash<quint64, Known> known_;
    /// The source's list as last applied, to find what changed; not kept while the source tells
    /// its changes.
    QList<ToplevelWindow> seen_;
    bool seenKept_ = true;
    /// The source's last batch applied, where it tells them.
    quint64 batch_ = 0;
    /// The windows the source shows active: nearly always one.
    QSet<quint64> active_;
    bool hasProvisional_ = false;
};

} // namespace lullwick
