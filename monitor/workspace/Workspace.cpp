#include "Workspace.h"

namespace lullwick {

Workspace::Workspace(QObject* parent) : QObject(parent) {}
Workspace::~Workspace() = default;

} // namespace lullwick
