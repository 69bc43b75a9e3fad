// SPDX-License-Identifier: GPL-3.0-or-later
#include "MemoryPressureSource.h"

namespace lullwick {

// Adds no state of its own; the parent, when given, owns the object.
MemoryPressureSource::MemoryPressureSource(QObject* parent) : QObject(parent) {}

MemoryPressureSource::~MemoryPressureSource() = default;

} // namespace lullwick
