// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
// moc cannot parse the C++20 library headers the core pulls in, and needs none of them.
#ifndef Q_MOC_RUN
#include "core/MemoryReading.h"
#endif

namespace lullwick {

/// The system's memory figures, read when asked. Used on the main thread only.
class MemoryPressureSource : public QObject {
    Q_OBJECT
public:
    explicit MemoryPressureSource(QObject* parent = nullptr);
    MemoryPressureSource(const MemoryPressureSource&) = delete;
    MemoryPressureSource& operator=(const MemoryPressureSource&) = delete;
    ~MemoryPressureSource() override;

    /// The figures now; a part that cannot be read is none. Never waits.
    virtual MemoryReading read() = 0;
    /// Whether rising pressure is reported by `pressureRose` between reads.
    virtual bool reportsRises() const = 0;

signals:
    /// Pressure went above the source's trigger: worth a read before the next tick.
    void pressureRose();
};

} // namespace lullwick
