// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/memory/MemoryPressureSource.h"

namespace lullwick {

/// Figures set by a test; `raise` reports a rise as a kernel trigger would.
class InMemoryMemoryPressure final : public MemoryPressureSource {
    Q_OBJECT
public:
    using MemoryPressureSource::MemoryPressureSource;

    MemoryReading read() override;
    bool reportsRises() const override { return true; }

    void setReading(const MemoryReading& reading) { reading_ = reading; }
    /// Sets the figures and reports the rise.
    void raise(const MemoryReading& reading);
    int readCount() const { return reads_; }

private:
    MemoryReading reading_;
    int reads_ = 0;
};

} // namespace lullwick
