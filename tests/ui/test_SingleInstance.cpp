// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <ui/system/SingleInstance.h>
#include <unistd.h>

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

    // A primary that listens only once its icon is up holds the claim from the start.
    void aPrimaryThatListensLaterIsReachedOnceItListens() {
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("lullwick.socket"));
        SingleInstance first(path);
        QCOMPARE(first.claim(SingleInstance::Listening::later), SingleInstance::Role::primary);
        QVERIFY(!QFile::exists(path));
        QSignalSpy asked(&first, &SingleInstance::activationRequested);
        {
            SingleInstance early(path);
            QCOMPARE(early.claim(), SingleInstance::Role::secondary);
            QVERIFY(early.problem().contains(QString::number(QCoreApplication::applicationPid())));
        }
        first.listen();
        first.listen();
        SingleInstance later(path);
        QCOMPARE(later.claim(), SingleInstance::Role::secondary);
        QVERIFY(later.problem().isEmpty());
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

    // A start that finds the first one starting says so, instead of ending as if it had shown
    // the window.
    void anUnreachableFirstRunIsSaidSo() {
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("lullwick.socket"));
        SingleInstance first(path);
        QCOMPARE(first.claim(), SingleInstance::Role::primary);
        QVERIFY(first.problem().isEmpty());
        QVERIFY(QFile::remove(path));
        SingleInstance second(path);
        QCOMPARE(second.claim(), SingleInstance::Role::secondary);
        QVERIFY(second.problem().contains(QString::number(QCoreApplication::applicationPid())));
    }

    void aLockNoLiveLullwickHoldsIsTakenOver_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage") << QByteArray("\x01\xff not a lock\n\n\n");
        QTest::newRow("a number only") << QByteArray("123");
        // A process number can be taken again by another program; only the lock counts.
        QTest::newRow("a live process that holds no lock")
            << QByteArray::number(getppid()) + '\n' +
                   QFileInfo(QStringLiteral("/proc/%1/exe").arg(getppid()))
                       .symLinkTarget()
                       .section(u'/', -1)
                       .toUtf8() +
                   '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
    }
    void aLockNoLiveLullwickHoldsIsTakenOver() {
        QFETCH(QByteArray, contents);
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("lullwick.socket"));
        QFile lock(path + QStringLiteral(".lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(contents);
        lock.close();
        SingleInstance next(path);
        QCOMPARE(next.claim(), SingleInstance::Role::primary);
        QVERIFY(next.problem().isEmpty());
        SingleInstance later(path);
        QCOMPARE(later.claim(), SingleInstance::Role::secondary);
        QVERIFY(later.problem().isEmpty());
    }

    void aLinkAtTheLockIsRemovedAndNotFollowed_data() {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("to a file") << false;
        QTest::newRow("dangling") << true;
    }
    void aLinkAtTheLockIsRemovedAndNotFollowed() {
        QFETCH(bool, dangling);
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("lullwick.socket"));
        const QString target = runtime.filePath(QStringLiteral("precious"));
        const QByteArray precious("keep me\n");
        if (!dangling) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(precious);
        }
        QVERIFY(QFile::link(target, path + QStringLiteral(".lock")));
        SingleInstance next(path);
        QCOMPARE(next.claim(), SingleInstance::Role::primary);
        struct stat info {};
        QCOMPARE(::lstat(QFile::encodeName(path + QStringLiteral(".lock")).constData(), &info), 0);
        QVERIFY(S_ISREG(info.st_mode));
        if (dangling) {
            QVERIFY(!QFile::exists(target));
        } else {
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), precious);
        }
    }

    // A folder in the lock's place cannot be taken over, and nobody answers.
    void aStartThatCanNeitherRunNorReachTheFirstSaysWhy() {
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("lullwick.socket"));
        QVERIFY(QDir().mkpath(path + QStringLiteral(".lock")));
        SingleInstance start(path);
        QCOMPARE(start.claim(), SingleInstance::Role::unavailable);
        QVERIFY(start.problem().contains(path + QStringLiteral(".lock")));
        QVERIFY(QFileInfo(path + QStringLiteral(".lock")).isDir());
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "test_SingleInstance.moc"
