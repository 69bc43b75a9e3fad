// SPDX-License-Identifier: GPL-3.0-or-later
#include "DefaultsStore.h"

namespace lullwick {

// Anchors the abstract store's construction and destruction in one source file.
DefaultsStore::DefaultsStore(QObject* parent) : QObject(parent) {}
DefaultsStore::~DefaultsStore() = default;

} // namespace lullwick
