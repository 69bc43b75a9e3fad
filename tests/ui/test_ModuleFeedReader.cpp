// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalHttpServer.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <optional>
#include <ui/updater/ModuleFeedReader.h>

using lullwick::FeedAnswer;
using lullwick::FeedRequest;
using lullwick::ModuleFeedReader;

namespace {

// Reads a feed through a network module that is loaded from a file path, first with the built
// module against a local HTTP server, then with a path where no module lies. Each read is answered
// later through a callback, which puts its answer into an optional; the tests run the event loop
// until that is filled, or until it is plain that nothing comes. The requests built here carry a
// limit of 1024 bytes and a mayFollow that says no to every address.
FeedRequest requestFor(const QByteArray& address) {
    FeedRequest request;
    request.address = QUrl(QString::fromLatin1(address));
    request.userAgent = QStringLiteral("Lullwick/1.0.0");
    request.maximumBytes = 1024;
    request.transferTimeoutMs = 30000;
    request.mayFollow = [](const QUrl&) { return false; };
    return request;
}

} // namespace

class ModuleFeedReaderTest : public QObject {
    Q_OBJECT
private slots:
    // The program finds the module at a fixed place beside itself; the build lays it out so.
    void theBuiltModuleLiesWhereTheProgramLooks() {
        const QFileInfo expected(QStringLiteral(
            LULLWICK_PROGRAM_DIR "/" LULLWICK_MODULE_DIR_FROM_BINARY "/lullwick-network.so"));
        QVERIFY2(expected.exists(), qPrintable(expected.filePath()));
        // canonicalFilePath() is empty for a file that does not exist, so two absent files would
        // compare equal; the check for existence has to come first.
        QCOMPARE(expected.canonicalFilePath(),
                 QFileInfo(QStringLiteral(LULLWICK_NETWORK_MODULE)).canonicalFilePath());
    }

    void readsThroughTheModule() {
        LocalHttpServer server;
        server.answer("/feed.xml", {200, "<rss/>", {}});
        ModuleFeedReader reader(QStringLiteral(LULLWICK_NETWORK_MODULE));
        std::optional<FeedAnswer> answer;
        reader.read(requestFor(server.base() + "/feed.xml"),
                    [&answer](const FeedAnswer& a) { answer = a; });
        // The wait of 10 seconds is shorter than the request's 30000 ms, so a stalled transfer
        // fails here first.
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 10000);
        QCOMPARE(answer->outcome, FeedAnswer::Outcome::read);
        QCOMPARE(answer->body, QByteArray("<rss/>"));
        // The loaded module serves the next read too.
        answer.reset();
        reader.read(requestFor(server.base() + "/feed.xml"),
                    [&answer](const FeedAnswer& a) { answer = a; });
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 10000);
        QCOMPARE(answer->outcome, FeedAnswer::Outcome::read);
        // Two requests at the server show that the second answer was fetched again and not kept
        // from the first.
        QCOMPARE(server.requests().size(), 2);
    }

    // A module that is not there is a failed read that says why, answered from the event
    // loop like any other, and never reached once the reader is gone.
    void aMissingModuleIsAnUnreachableFeed() {
        const QString missing = QStringLiteral("/nonexistent/lullwick-network.so");
        // Declared outside the blocks so that it outlives each reader: the callbacks hold a
        // reference to it, and the second half looks at it after its reader is gone.
        std::optional<FeedAnswer> answer;
        {
            ModuleFeedReader reader(missing);
            reader.read(requestFor("https://lullwick.invalid/feed.xml"),
                        [&answer](const FeedAnswer& a) { answer = a; });
            // Still empty straight after read(): a caller may finish its own set-up before the
            // callback can run.
            QVERIFY(!answer.has_value());
            QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 10000);
            QCOMPARE(answer->outcome, FeedAnswer::Outcome::unreachable);
            QVERIFY2(answer->error.contains(missing), qPrintable(answer->error));
        }
        answer.reset();
        {
            ModuleFeedReader reader(missing);
            // No events run between this read and the end of the block, so the answer is still due
            // when the reader is destroyed.
            reader.read(requestFor("https://lullwick.invalid/feed.xml"),
                        [&answer](const FeedAnswer& a) { answer = a; });
        }
        // Gives a queued answer its chance to arrive; without this the last check would pass just
        // because nothing had run.
        QCoreApplication::processEvents();
        QVERIFY(!answer.has_value());
    }
};

QTEST_GUILESS_MAIN(ModuleFeedReaderTest)
#include "test_ModuleFeedReader.moc"
