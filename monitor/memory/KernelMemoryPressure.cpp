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

// One bounded read from offset 0 into `buffer` (`readLimit` bytes), which makes a file of
// /proc write its text anew; the length read. The kernel's text files hand out as much of
// their text as fits in each read, so for them a short read is the end and no second call is
// needed to see it.
std::optional<std::size_t> readFrom(int fd, char* buffer, bool shortReadEnds) {
    constexpr auto size = static_cast<std::size_t>(KernelMemoryPressure::readLimit);
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t got = ::pread(fd, buffer + filled, size - filled, static_cast<off_t>(filled));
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
        if (shortReadEnds) {
            break;
        }
    }
    return filled;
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

std::optional<std::size_t> readSmallFile(const QString& path, char* buffer) {
    const int fd = openRegular(path);
    if (fd < 0) {
        return std::nullopt;
    }
    const std::optional<std::size_t> length = readFrom(fd, buffer, false);
    ::close(fd);
    return length;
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
      meminfoPath_(std::move(meminfoPath)),
      buffer_(std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(readLimit))) {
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

std::optional<std::string_view> KernelMemoryPressure::readText(int keptDescriptor,
                                                               const QString& path) {
    // The kernel's files stay where they are and are read again from the start at every tick;
    // any other file may be replaced meanwhile, so it is opened each time. One buffer serves
    // every read: each text is parsed before the next read.
    const std::optional<std::size_t> length = keptDescriptor >= 0
                                                  ? readFrom(keptDescriptor, buffer_.get(), true)
                                                  : readSmallFile(path, buffer_.get());
    if (!length) {
        return std::nullopt;
    }
    return std::string_view(buffer_.get(), *length);
}

MemoryReading KernelMemoryPressure::read() {
    MemoryReading reading;
    if (const std::optional<std::string_view> text = readText(pressureDescriptor_, pressurePath_)) {
        reading.pressure = MemoryTexts::pressure(*text);
    }
    if (const std::optional<std::string_view> text = readText(meminfoDescriptor_, meminfoPath_)) {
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
