// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <ui/system/SingleInstance.h>

using lullwick::SingleInstance;

class SingleInstanceTest : public QObject {
    Q_OBJECT
private slots:
    void secondStartAsksTheFirstToShowItself() {
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("lullwick.socket"));
        SingleInstance first(path);
        QCOMPARE(first.claim(), SingleInstance::Role::primary);
        QSignalSpy asked(&first, &SingleInstance::activationRequested);
        SingleInstance second(path);
        QCOMPARE(second.claim(), SingleInstance::Role::secondary);
        QVERIFY(asked.wait(5000));
        QCOMPARE(asked.count(), 1);
    }

    void aNewRunTakesOverOnceTheFirstEnded() {
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("lullwick.socket"));
        {
            SingleInstance ended(path);
            QCOMPARE(ended.claim(), SingleInstance::Role::primary);
        }
        SingleInstance next(path);
        QCOMPARE(next.claim(), SingleInstance::Role::primary);
        SingleInstance later(path);
        QCOMPARE(later.claim(), SingleInstance::Role::secondary);
    }

    void otherMessagesAreIgnored() {
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("lullwick.socket"));
        SingleInstance first(path);
        QCOMPARE(first.claim(), SingleInstance::Role::primary);
        QSignalSpy asked(&first, &SingleInstance::activationRequested);
        QLocalSocket stranger;
        stranger.connectToServer(path);
        QVERIFY(stranger.waitForConnected(2000));
        stranger.write("quit\n");
        QVERIFY(stranger.waitForBytesWritten(2000));
        QTRY_COMPARE(stranger.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(asked.count(), 0);
    }

    // A start that cannot reach the first one (its socket is not there yet, or a connect timed
    // out) must still not become a second running Lullwick.
    void anUnreachableFirstRunStillHoldsTheClaim() {
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("lullwick.socket"));
        SingleInstance first(path);
        QCOMPARE(first.claim(), SingleInstance::Role::primary);
        QVERIFY(QFile::remove(path));
        SingleInstance second(path);
        QCOMPARE(second.claim(), SingleInstance::Role::secondary);
        QVERIFY(!QFile::exists(path));
    }

    // What a run that was killed leaves behind: a lock naming a process that is gone.
    void aLockLeftByAnEndedProcessIsTakenOver() {
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("lullwick.socket"));
        QProcess ended;
        ended.start(QStringLiteral("true"), {});
        QVERIFY(ended.waitForStarted(5000));
        const qint64 endedId = ended.processId();
        QVERIFY(ended.waitForFinished(5000));
        QFile lock(path + QStringLiteral(".lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(endedId) + "\ntest_SingleInstance\n" +
                   QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        SingleInstance next(path);
        QCOMPARE(next.claim(), SingleInstance::Role::primary);
        SingleInstance later(path);
        QCOMPARE(later.claim(), SingleInstance::Role::secondary);
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "test_SingleInstance.moc"
