// SPDX-License-Identifier: GPL-3.0-or-later
#include "Workspace.h"

namespace lullwick {

Workspace::Workspace(QObject* parent) : QObject(parent) {}
Workspace::~Workspace() = default;

} // namespace lullwick
