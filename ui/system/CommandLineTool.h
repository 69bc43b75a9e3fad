// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/system/CommandLine.h"

#include <QDBusConnection>

namespace lullwick {

/// Runs a start of `lullwick` that only prints (help, version, a usage error) or sends one
/// request to the Lullwick that runs, and returns the exit code. Needs a QCoreApplication;
/// never touches a display or the settings.
int runCommandLineTool(const CommandLine& commandLine, QDBusConnection bus, const QString& version);

} // namespace lullwick
