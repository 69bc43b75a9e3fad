#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <ui/SingleInstance.h>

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
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "test_SingleInstance.moc"
