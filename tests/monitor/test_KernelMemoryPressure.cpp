// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/memory/KernelMemoryPressure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lullwick {
namespace {

constexpr const char* pressureText = "some avg10=12.50 avg60=4.03 avg300=0.99 total=123456789\n"
                                     "full avg10=3.25 avg60=1.00 avg300=0.20 total=2345678\n";
constexpr const char* oldPressureText = "some avg10=0.31 avg60=0.07 avg300=0.01 total=5612\n";
constexpr const char* meminfoText = "MemTotal:       24678064 kB\n"
                                    "MemFree:         1234567 kB\n"
                                    "MemAvailable:   21143392 kB\n";

// Fixture files in the kernel's formats in a folder of the test's own.
class KernelMemoryPressureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_KernelMemoryPressure";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr) {
            new QCoreApplication(argc, argv);
        }
    }

    QTemporaryDir folder;

    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};

TEST_F(KernelMemoryPressureTest, ReadsBothFilesOfTheKernelsFormats) {
    KernelMemoryPressure source(write("pressure", pressureText), write("meminfo", meminfoText));
    const MemoryReading reading = source.read();
    ASSERT_TRUE(reading.pressure);
    EXPECT_EQ(reading.pressure->some, (PressureAverages{12.5, 4.03}));
    EXPECT_EQ(reading.pressure->full, (PressureAverages{3.25, 1.0}));
    EXPECT_EQ(reading.availability, (MemoryAvailability{21143392, 24678064}));
}

TEST_F(KernelMemoryPressureTest, TheOldFormatWithoutFullIsRead) {
    KernelMemoryPressure source(write("pressure", oldPressureText), write("meminfo", meminfoText));
    const MemoryReading reading = source.read();
    ASSERT_TRUE(reading.pressure);
    EXPECT_FALSE(reading.pressure->full);
}

TEST_F(KernelMemoryPressureTest, EachFileIsReadAgainAtEveryRead) {
    const QString pressure = write("pressure", oldPressureText);
    KernelMemoryPressure source(pressure, write("meminfo", meminfoText));
    EXPECT_FALSE(source.read().pressure->full);
    write("pressure", pressureText);
    EXPECT_TRUE(source.read().pressure->full);
    QFile::remove(pressure);
    EXPECT_FALSE(source.read().pressure);
}

// What stands in a file's place that cannot be read: each is unknown, not short, and no read
// waits.
TEST_F(KernelMemoryPressureTest, WhatCannotBeReadIsUnknown) {
    const QString missing = folder.filePath("missing");
    const QString aFolder = folder.filePath("folder");
    ASSERT_TRUE(QDir(folder.path()).mkdir("folder"));
    const QString fifo = folder.filePath("fifo");
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString garbage = write("garbage", QByteArray(64 * 1024, 'x'));
    const QString empty = write("empty", {});
    for (const QString& path : {missing, aFolder, fifo, garbage, empty}) {
        KernelMemoryPressure source(path, path);
        EXPECT_EQ(source.read(), MemoryReading{}) << path.toStdString();
        EXPECT_FALSE(source.reportsRises()) << path.toStdString();
    }
    // One readable and one not: the readable one still counts.
    KernelMemoryPressure half(missing, write("meminfo", meminfoText));
    EXPECT_FALSE(half.read().pressure);
    EXPECT_TRUE(half.read().availability);
}

TEST_F(KernelMemoryPressureTest, ALongFileIsReadOnlyUpToTheLimit) {
    // Figures past the limit are never seen, however long the file.
    QByteArray padded(KernelMemoryPressure::readLimit, '\n');
    padded += meminfoText;
    KernelMemoryPressure source(write("pressure", pressureText), write("meminfo", padded));
    EXPECT_FALSE(source.read().availability);
}

TEST_F(KernelMemoryPressureTest, NoTriggerIsWrittenIntoAFileOutsideProc) {
    const QString pressure = write("pressure", pressureText);
    {
        KernelMemoryPressure source(pressure, write("meminfo", meminfoText));
        EXPECT_FALSE(source.reportsRises());
    }
    QFile file(pressure);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(pressureText));
}

// The kernel's files: present on every kernel with pressure stall information (4.20 and later,
// unless switched off at boot).
TEST_F(KernelMemoryPressureTest, TheKernelsFilesAreReadLive) {
    if (!QFile::exists(QStringLiteral("/proc/pressure/memory"))) {
        GTEST_SKIP() << "this kernel offers no pressure stall information";
    }
    KernelMemoryPressure source;
    // Every read sees the whole of both files, not only the first.
    for (int read = 0; read < 3; ++read) {
        const MemoryReading reading = source.read();
        ASSERT_TRUE(reading.pressure) << read;
        ASSERT_TRUE(reading.availability) << read;
        EXPECT_GT(reading.availability->totalKiB, 0u);
        EXPECT_LE(reading.availability->availableKiB, reading.availability->totalKiB);
    }
    // Whoever may write the file may arm the trigger: root always, others from Linux 6.4 on.
    if (::access("/proc/pressure/memory", W_OK) == 0) {
        EXPECT_TRUE(source.reportsRises());
    }
}

} // namespace
} // namespace lullwick
