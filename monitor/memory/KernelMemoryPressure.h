// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MemoryPressureSource.h"

#include <QString>
#include <memory>
#include <optional>
#include <string_view>

class QSocketNotifier;

namespace lullwick {

/// The kernel's own figures: pressure stall information from `/proc/pressure/memory` and
/// MemAvailable and MemTotal from `/proc/meminfo`. Where the kernel accepts a trigger on the
/// pressure file (Linux 6.4 and later for an unprivileged user, with a window that is a
/// multiple of 2 s) a rise is reported through the event loop; elsewhere only reads see it.
class KernelMemoryPressure final : public MemoryPressureSource {
    Q_OBJECT
public:
    /// Longest file read: /proc/meminfo is under 2 KiB, the pressure file about 100 bytes.
    static constexpr qsizetype readLimit = 16 * 1024;
    /// The trigger: 150 ms of "some" stall within 2 s, the shortest window the kernel allows
    /// an unprivileged user. It only wakes Lullwick; `MemoryThresholds` decides.
    static constexpr const char* trigger = "some 150000 2000000";

    /// The paths are the kernel's unless given; a trigger is armed only on a file of /proc.
    explicit KernelMemoryPressure(QObject* parent = nullptr);
    KernelMemoryPressure(QString pressurePath, QString meminfoPath, QObject* parent = nullptr);
    ~KernelMemoryPressure() override;

    MemoryReading read() override;
    bool reportsRises() const override;

private:
    static int keptOpen(const QString& path);
    std::optional<std::string_view> readText(int keptDescriptor, const QString& path);
    void armTrigger();
    void disarm();

    QString pressurePath_;
    QString meminfoPath_;
    // Files of /proc, read from offset 0 at every read instead of opened each time.
    int pressureDescriptor_ = -1;
    int meminfoDescriptor_ = -1;
    int triggerDescriptor_ = -1;
    // Read into at every tick, so that a tick allocates nothing for the files.
    std::unique_ptr<char[]> buffer_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace lullwick
