// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/workspace/Workspace.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace lullwick {

class DesktopEntryCatalog;
struct SessionEnvironment;

/// What every backend may need to make its workspace; all references outlive it.
struct WorkspaceContext {
    const SessionEnvironment& session;
    const DesktopEntryCatalog& catalog;
    std::optional<QString> ownBundleIdentifier;
};

/// One desktop's own backend. Each backend folder offers its entries through a function of its
/// own (`kdeBackend()`, `gnomeShellBackend()`, `wlrWorkspaceBackends()`), and the workspace
/// factory lists them; a backend never reaches back into the factory.
struct WorkspaceBackend {
    using Make = std::function<std::unique_ptr<Workspace>(const WorkspaceContext&)>;

    /// Shown nowhere; names the backend in tests and reports.
    QString name;
    /// The $XDG_CURRENT_DESKTOP names it serves (any one of them, without regard to case);
    /// empty: any Wayland desktop whose compositor offers its protocol, tried after the
    /// backends of the named desktops.
    QStringList desktops;
    /// Makes the workspace; null when the compositor does not offer what it needs.
    Make make;
};

} // namespace lullwick
