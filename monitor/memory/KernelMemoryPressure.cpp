// SPDX-License-Identifier: GPL-3.0-or-later
#include "KernelMemoryPressure.h"

#include "core/MemoryTexts.h"

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace lullwick {

namespace {

// One bounded read from offset 0, which makes a file of /proc write its text anew.
std::optional<std::string> readFrom(int fd) {
    // Not cleared first: clearing the whole limit cost more than the rest of a tick.
    constexpr auto size = static_cast<std::size_t>(KernelMemoryPressure::readLimit);
    const auto buffer = std::make_unique_for_overwrite<char[]>(size);
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t got =
            ::pread(fd, buffer.get() + filled, size - filled, static_cast<off_t>(filled));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    return std::string(buffer.get(), filled);
}

// Opened without waiting: a FIFO or device in the file's place is none.
int openRegular(const QString& path) {
    const QByteArray name = path.toLocal8Bit();
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return -1;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::optional<std::string> readSmallFile(const QString& path) {
    const int fd = openRegular(path);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<std::string> text = readFrom(fd);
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
    pressureDescriptor_ = keptOpen(pressurePath_);
    meminfoDescriptor_ = keptOpen(meminfoPath_);
    armTrigger();
}

KernelMemoryPressure::~KernelMemoryPressure() {
    disarm();
    for (const int fd : {pressureDescriptor_, meminfoDescriptor_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

int KernelMemoryPressure::keptOpen(const QString& path) {
    const int fd = openRegular(path);
    if (fd >= 0 && !onProc(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::optional<std::string> KernelMemoryPressure::readText(int keptDescriptor, const QString& path) {
    // The kernel's files stay where they are and are read again from the start at every tick;
    // any other file may be replaced meanwhile, so it is opened each time.
    return keptDescriptor >= 0 ? readFrom(keptDescriptor) : readSmallFile(path);
}

MemoryReading KernelMemoryPressure::read() {
    MemoryReading reading;
    if (const std::optional<std::string> text = readText(pressureDescriptor_, pressurePath_)) {
        reading.pressure = MemoryTexts::pressure(*text);
    }
    if (const std::optional<std::string> text = readText(meminfoDescriptor_, meminfoPath_)) {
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
