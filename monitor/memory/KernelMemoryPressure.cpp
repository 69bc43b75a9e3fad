// SPDX-License-Identifier: GPL-3.0-or-later
#include "KernelMemoryPressure.h"

#include "core/MemoryTexts.h"

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace lullwick {

namespace {

// One bounded read that never waits: a FIFO or device in the file's place reads as nothing.
std::optional<std::string> readSmallFile(const QString& path) {
    const QByteArray name = path.toLocal8Bit();
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat status {};
    std::optional<std::string> text;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        std::string buffer(static_cast<std::size_t>(KernelMemoryPressure::readLimit), '\0');
        std::size_t filled = 0;
        bool failed = false;
        while (filled < buffer.size()) {
            const ssize_t got = ::read(fd, buffer.data() + filled, buffer.size() - filled);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                failed = true;
                break;
            }
            if (got == 0) {
                break;
            }
            filled += static_cast<std::size_t>(got);
        }
        if (!failed) {
            buffer.resize(filled);
            text = std::move(buffer);
        }
    }
    ::close(fd);
    return text;
}

bool onProc(int fd) {
    struct statfs system {};
    return ::fstatfs(fd, &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
}

} // namespace

KernelMemoryPressure::KernelMemoryPressure(QObject* parent)
    : KernelMemoryPressure(QStringLiteral("/proc/pressure/memory"), QStringLiteral("/proc/meminfo"),
                           parent) {}

KernelMemoryPressure::KernelMemoryPressure(QString pressurePath, QString meminfoPath,
                                           QObject* parent)
    : MemoryPressureSource(parent), pressurePath_(std::move(pressurePath)),
      meminfoPath_(std::move(meminfoPath)) {
    armTrigger();
}

KernelMemoryPressure::~KernelMemoryPressure() {
    disarm();
}

MemoryReading KernelMemoryPressure::read() {
    MemoryReading reading;
    if (const std::optional<std::string> text = readSmallFile(pressurePath_)) {
        reading.pressure = MemoryTexts::pressure(*text);
    }
    if (const std::optional<std::string> text = readSmallFile(meminfoPath_)) {
        reading.availability = MemoryTexts::availability(*text);
    }
    return reading;
}

bool KernelMemoryPressure::reportsRises() const {
    return notifier_ != nullptr;
}

void KernelMemoryPressure::armTrigger() {
    const QByteArray name = pressurePath_.toLocal8Bit();
    const int fd = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return;
    }
    // Writing the trigger to anything but the kernel's file would change that file.
    // The kernel takes the text with its terminating zero.
    if (!onProc(fd) || ::write(fd, trigger, std::strlen(trigger) + 1) < 0) {
        ::close(fd);
        return;
    }
    triggerDescriptor_ = fd;
    // The kernel marks a crossed trigger as priority data, which Qt reports as an exception.
    notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Exception);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { emit pressureRose(); });
}

void KernelMemoryPressure::disarm() {
    notifier_.reset();
    if (triggerDescriptor_ >= 0) {
        ::close(triggerDescriptor_);
        triggerDescriptor_ = -1;
    }
}

} // namespace lullwick
