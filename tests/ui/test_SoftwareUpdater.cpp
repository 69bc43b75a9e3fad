// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeUpdateDialogs.h"
#include "LocalHttpServer.h"
#include "monitor/testing/InMemoryDefaultsStore.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <ui/network/NetworkFeedReader.h>
#include <ui/updater/SoftwareUpdater.h>

using namespace lullwick;

namespace {

// Builds a feed with a single release. The version stands in the title, in the version element and
// at the end of the link, so a test can tell from the opened link which release was offered. It is
// put in unescaped and must hold no XML special characters.
QByteArray feedOffering(const QByteArray& version) {
    return "<?xml version=\"1.0\"?><rss version=\"2.0\" "
           "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel>"
           "<item><title>Lullwick " +
           version + "</title><sparkle:shortVersionString>" + version +
           "</sparkle:shortVersionString><link>https://lullwick.app/releases/" + version +
           "</link></item></channel></rss>";
}

// Must match the paths of the real channel addresses: init() swaps the server but keeps the path,
// so a channel whose path changes would ask for something that has no answer set here.
const QByteArray stablePath = "/lullwick/appcast.xml";
const QByteArray betaPath = "/lullwick/appcast-beta.xml";

} // namespace

// Runs the real updater and the real feed reader against an HTTP server on this machine, with
// settings kept in memory and dialogs that record what they were asked to show. A test sets the
// server's answer, runs a check to its end and then compares requests, windows, reminder and
// settings.
class SoftwareUpdaterTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<LocalHttpServer> server_;
    std::unique_ptr<InMemoryDefaultsStore> defaults_;
    std::unique_ptr<NetworkFeedReader> feedReader_;
    std::unique_ptr<FakeUpdateDialogs> dialogs_;
    // Holds plain pointers to the objects above. As the last of them it is destroyed first, while
    // they still exist.
    std::unique_ptr<SoftwareUpdater> updater_;
    // Read through a callback, so a test may change it at any time, even after the updater was
    // made.
    bool inFocus_ = false;
    // Copied when the updater is made. A test that changes it has to call makeUpdater() again.
    int shortDelayMs_ = 5000;
    QList<QUrl> opened_;
    // Where the feed addresses point; the real channel's path is kept.
    std::function<QString(UpdateChannel)> feedAddressOf_;

    // Makes an updater on the current settings, dialogs and reader. Called a second time it acts
    // like a restart of the program: the new updater finds what the old one stored. The old one is
    // destroyed after the new one was built, so both exist for a moment.
    void makeUpdater() {
        AppcastUpdater::Environment environment;
        environment.defaults = defaults_.get();
        environment.dialogs = dialogs_.get();
        environment.feedReader = feedReader_.get();
        environment.currentVersion = QStringLiteral("1.0.0");
        environment.shortDelayMs = shortDelayMs_;
        environment.isInImmediateFocus = [this] { return inFocus_; };
        // Records the address instead of opening a browser.
        environment.openUrl = [this](const QUrl& url) { opened_ << url; };
        updater_ = std::make_unique<SoftwareUpdater>(
            std::move(environment),
            [this](UpdateChannel channel) { return feedAddressOf_(channel); });
    }

    // Runs one check and waits until it is over.
    void check(bool userInitiated) {
        // Set up before the check starts, because a check that is refused at once can finish
        // before the call returns.
        QSignalSpy finished(&updater_->controller(), &AppcastUpdater::checkFinished);
        if (userInitiated) {
            updater_->checkForUpdates();
        } else {
            updater_->controller().checkInBackground();
        }
        // wait() sees just signals that are still to come, so one already counted is accepted
        // first. On failure QVERIFY leaves this helper, not the test that called it. Use check()
        // where a check really runs; a call that merely raises an open window finishes none.
        QVERIFY(finished.count() == 1 || finished.wait(5000));
    }

private slots:
    // Runs before each test and each data row, so requests, settings and shown windows start out
    // empty.
    void init() {
        server_ = std::make_unique<LocalHttpServer>();
        defaults_ = std::make_unique<InMemoryDefaultsStore>();
        feedReader_ = std::make_unique<NetworkFeedReader>();
        dialogs_ = std::make_unique<FakeUpdateDialogs>();
        inFocus_ = false;
        shortDelayMs_ = 5000;
        opened_.clear();
        const QString base = QString::fromLatin1(server_->base());
        // Takes the path from the channel's real address and puts it behind the local server's, so
        // the two channels can still be told apart. The base is captured by value, as the function
        // outlives init().
        feedAddressOf_ = [base](UpdateChannel channel) {
            return base + QUrl(QString::fromStdString(channel.feedURL())).path();
        };
        // Comes last, since the updater takes pointers to the objects made above.
        makeUpdater();
    }
    // Ends the updater before the next init() replaces the objects it points to.
    void cleanup() { updater_.reset(); }

    void readsTheFeedOfTheChannelChosenAtEachCheck() {
        // Both feeds offer the version already running. An update found by the first check would
        // leave a reminder, and the scheduled checks after it would not ask the server.
        server_->answer(stablePath, {200, feedOffering("1.0.0"), {}});
        server_->answer(betaPath, {200, feedOffering("1.0.0"), {}});
        check(false);
        defaults_->setBool(QStringLiteral("receiveBetaUpdates"), true);
        check(false);
        defaults_->setBool(QStringLiteral("receiveBetaUpdates"), false);
        check(false);
        QCOMPARE(server_->requests().size(), 3);
        QCOMPARE(server_->requests()[0].path(), stablePath);
        QCOMPARE(server_->requests()[1].path(), betaPath);
        QCOMPARE(server_->requests()[2].path(), stablePath);
    }

    void sendsNoProfile() {
        // The server hands out a cookie, so the second request shows whether it is sent back. With
        // one check there would be nothing to send.
        server_->answer(stablePath, {200, feedOffering("1.0.0"), "Set-Cookie: id=42\r\n"});
        check(false);
        check(false);
        QCOMPARE(server_->requests().size(), 2);
        for (const auto& request : server_->requests()) {
            QCOMPARE(request.requestLine, QByteArray("GET /lullwick/appcast.xml HTTP/1.1"));
            QCOMPARE(request.header("User-Agent"), QByteArray("Lullwick/1.0.0"));
            QCOMPARE(request.header("Cookie"), QByteArray());
            // A fixed value that does not tell the user's language.
            QCOMPARE(request.header("Accept-Language"), QByteArray("*"));
            // Compares against a closed list, so a header that a later change adds fails here and
            // is named in the message. Header names do not depend on case, hence the lower-case
            // copy.
            for (const auto& [name, value] : request.headers) {
                const QByteArray key = name.toLower();
                QVERIFY2(key == "host" || key == "user-agent" || key == "connection" ||
                             key == "accept-encoding" || key == "accept-language",
                         name.constData());
            }
        }
    }

    void scheduledUpdateOutOfFocusBecomesAReminder() {
        server_->answer(stablePath, {200, feedOffering("1.1.0"), {}});
        QSignalSpy pendingChanged(updater_.get(), &SoftwareUpdater::isUpdatePendingChanged);
        check(false);
        QVERIFY(updater_->isUpdatePending());
        // One change, from no update to a pending one. A second signal would mean that the state
        // was announced again without changing.
        QCOMPARE(pendingChanged.count(), 1);
        QVERIFY(dialogs_->shown.isEmpty());
        // The check counts as done although no window was shown for it.
        QVERIFY(updater_->controller().lastUpdateCheckDate().has_value());
        // Another scheduled check leaves the reminder as it is.
        updater_->controller().checkInBackground();
        // Asked right after the call: a check that had started would still be waiting for the
        // server's answer.
        QVERIFY(!updater_->controller().isCheckRunning());
        QVERIFY(updater_->isUpdatePending());
    }

    // "Update Available…" asks the feed again: what it offers now is what the user sees.
    void menuItemReadsTheFeedAgain_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        QTest::newRow("newer release since") << 200 << feedOffering("1.2.0") << "found 1.2.0";
        QTest::newRow("same release") << 200 << feedOffering("1.1.0") << "found 1.1.0";
        QTest::newRow("release withdrawn") << 200 << feedOffering("1.0.0") << "upToDate";
        // The feed cannot be read this time, yet the user is shown the release the earlier check
        // found and not a failure.
        QTest::newRow("feed out of reach") << 500 << QByteArray() << "found 1.1.0";
    }
    void menuItemReadsTheFeedAgain() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        // Puts a reminder for 1.1.0 in place, which the row's own answer then confirms, replaces
        // or takes back.
        server_->answer(stablePath, {200, feedOffering("1.1.0"), {}});
        check(false);
        QVERIFY(updater_->isUpdatePending());

        server_->answer(stablePath, {status, body, {}});
        check(true);
        QCOMPARE(server_->requests().size(), 2);
        QCOMPARE(dialogs_->shown, QStringList{shown});
        // closeFound is set when a found window is open, and true stands for the user choosing to
        // go to the release. The other windows have nothing to choose and are just closed.
        if (dialogs_->closeFound) {
            dialogs_->closeFound(true);
        } else {
            dialogs_->close();
        }
        QVERIFY(!updater_->isUpdatePending());
        if (shown.startsWith(QStringLiteral("found"))) {
            QCOMPARE(opened_.size(), 1);
            // Drops the six characters of "found ", so "found 1.2.0" leaves "1.2.0", which the
            // opened link must end with.
            QVERIFY2(opened_.first().path().endsWith(shown.mid(6)),
                     qPrintable(opened_.first().toString()));
        }
        // The reminder is gone: the next check asks the feed again.
        check(true);
        QCOMPARE(server_->requests().size(), 3);
    }

    void askingWhileAWindowIsOpenRaisesIt() {
        server_->answer(stablePath, {200, feedOffering("1.0.0"), {}});
        check(true);
        QCOMPARE(dialogs_->shown, QStringList{QStringLiteral("upToDate")});
        // Called directly and not through check(): the window is still open, so no new check
        // finishes and there would be nothing to wait for.
        updater_->checkForUpdates();
        QCOMPARE(dialogs_->raised, 1);
        QCOMPARE(dialogs_->shown.size(), 1);
        QCOMPARE(server_->requests().size(), 1);
    }

    // An update found on one channel is none the user asked for once they chose the other.
    void switchingTheChannelEndsTheReminder() {
        // The pre-release counts as newer than the running 1.0.0, so the first check leaves a
        // reminder.
        server_->answer(stablePath, {200, feedOffering("1.1.0-beta.1"), {}});
        check(false);
        QVERIFY(updater_->isUpdatePending());
        // The setting changes first and the cycle is restarted after it. The reminder is gone as
        // soon as that call returns, before another feed was read.
        defaults_->setBool(SoftwareUpdater::betaKey, true);
        updater_->restartUpdateCycleSoon();
        QVERIFY(!updater_->isUpdatePending());
        server_->answer(betaPath, {200, feedOffering("1.0.0"), {}});
        // The reminder no longer holds the check back: the second request goes out, and to the
        // other channel.
        check(false);
        QVERIFY(!updater_->isUpdatePending());
        QCOMPARE(server_->requests().size(), 2);
        QCOMPARE(server_->requests()[1].path(), betaPath);
        QVERIFY(dialogs_->shown.isEmpty());
    }

    void scheduledUpdateInFocusIsShownAtOnce() {
        inFocus_ = true;
        server_->answer(stablePath, {200, feedOffering("1.1.0"), {}});
        check(false);
        QCOMPARE(dialogs_->shown, QStringList{QStringLiteral("found 1.1.0")});
        QVERIFY(!updater_->isUpdatePending());
        // False closes the window without going to the release, so no address may be opened.
        dialogs_->closeFound(false);
        QVERIFY(opened_.isEmpty());
    }

    void sameVersionIsNoUpdate() {
        server_->answer(stablePath, {200, feedOffering("1.0.0"), {}});
        check(false);
        QVERIFY(!updater_->isUpdatePending());
        QVERIFY(dialogs_->shown.isEmpty());
        // The same answer as before: a check the user asked for says that there is nothing new,
        // while a scheduled one stays quiet.
        check(true);
        QCOMPARE(dialogs_->shown, QStringList{QStringLiteral("upToDate")});
        QVERIFY(!updater_->isUpdatePending());
    }

    void failedChecksChangeNothing_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("userInitiated");
        QTest::newRow("malformed, asked") << 200 << QByteArray("<rss><channel><item>") << true;
        QTest::newRow("malformed, scheduled") << 200 << QByteArray("<rss><channel><item>") << false;
        // The body is a good feed with a much newer version, so an updater that ignored the status
        // would offer 9.0.
        QTest::newRow("server error, asked") << 500 << feedOffering("9.0") << true;
        QTest::newRow("server error, scheduled") << 500 << feedOffering("9.0") << false;
        QTest::newRow("not found, asked") << 404 << QByteArray("gone") << true;
    }
    void failedChecksChangeNothing() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, userInitiated);
        server_->answer(stablePath, {status, body, {}});
        // A copy of all settings from before the check, so an unexpected value stored by a failed
        // check is noticed, whatever its key.
        const QVariantMap before = defaults_->storedValues();
        check(userInitiated);
        // A failure is told to a user who asked. A scheduled check keeps it to itself.
        QCOMPARE(dialogs_->shown,
                 userInitiated ? QStringList{QStringLiteral("failed")} : QStringList{});
        QVERIFY(!updater_->isUpdatePending());
        QCOMPARE(defaults_->storedValues(), before);
        QVERIFY(!updater_->controller().lastUpdateCheckDate().has_value());
        if (userInitiated) {
            QVERIFY(!dialogs_->failure.isEmpty());
            dialogs_->close();
        }
    }

    void plainHttpOnlyReachesThisMachine_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("other host") << QStringLiteral("http://lullwick.app/lullwick/appcast.xml");
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("no address") << QString();
    }
    void plainHttpOnlyReachesThisMachine() {
        QFETCH(QString, address);
        // Takes effect for the next check, since the updater asks for the address each time.
        feedAddressOf_ = [address](UpdateChannel) { return address; };
        // Asked for by the user, so that the refusal shows up as a window the test can see.
        check(true);
        QCOMPARE(dialogs_->shown, QStringList{QStringLiteral("failed")});
        QVERIFY(server_->requests().isEmpty());
    }

    // Only a literal loopback address counts as this machine: a name could be made to point
    // anywhere.
    void plainHttpNeedsALoopbackAddress_data() {
        // Rows for the address rule alone; nothing is fetched, so hosts outside this machine can
        // be named here.
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << QStringLiteral("https://lullwick.app/appcast.xml") << true;
        QTest::newRow("IPv4 loopback") << QStringLiteral("http://127.0.0.1:8080/a.xml") << true;
        QTest::newRow("rest of 127/8") << QStringLiteral("http://127.255.0.9/a.xml") << true;
        QTest::newRow("IPv6 loopback") << QStringLiteral("http://[::1]:8080/a.xml") << true;
        QTest::newRow("mapped IPv4 loopback")
            << QStringLiteral("http://[::ffff:127.0.0.1]/a.xml") << true;
        QTest::newRow("localhost by name") << QStringLiteral("http://localhost/a.xml") << false;
        QTest::newRow("private network") << QStringLiteral("http://10.0.0.1/a.xml") << false;
        // IPv6 has a single loopback address, ::1, so its neighbour is already another machine.
        QTest::newRow("other IPv6") << QStringLiteral("http://[::2]/a.xml") << false;
        QTest::newRow("mapped other IPv4")
            << QStringLiteral("http://[::ffff:10.0.0.1]/a.xml") << false;
        // Refused although it is https: the part before the @ is enough.
        QTest::newRow("user information")
            << QStringLiteral("https://someone@lullwick.app/a.xml") << false;
        QTest::newRow("other scheme") << QStringLiteral("ftp://127.0.0.1/a.xml") << false;
    }
    void plainHttpNeedsALoopbackAddress() {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        QCOMPARE(AppcastUpdater::isAllowedAddress(QUrl(address)), allowed);
    }

    void aFeedOverTheSizeLimitIsRefused() {
        QByteArray huge = feedOffering("1.1.0");
        // The padding alone is one byte over the limit. Spaces between elements are allowed in
        // XML, so the feed stays well-formed and offers a real update; its size is the one thing
        // to object to.
        huge.insert(huge.indexOf("<channel>"),
                    QByteArray(AppcastUpdater::maximumFeedBytes + 1, ' '));
        server_->answer(stablePath, {200, huge, {}});
        check(true);
        QCOMPARE(dialogs_->shown, QStringList{QStringLiteral("failed")});
        QVERIFY(dialogs_->failure.contains(QStringLiteral("does not accept")));
        QVERIFY(!updater_->isUpdatePending());
    }

    void redirectToPlainHttpElsewhereIsRefused() {
        // The first address is an allowed one and the redirect leads away from it. Names under
        // .invalid are reserved and resolve nowhere, so the test depends on no outside host.
        server_->answer(stablePath,
                        {302, {}, "Location: http://lullwick.invalid/lullwick/appcast.xml\r\n"});
        check(true);
        QCOMPARE(dialogs_->shown, QStringList{QStringLiteral("failed")});
        QVERIFY(!updater_->isUpdatePending());
    }

    // The schedule arms one check at a time: however a check ends, and when it comes due while
    // a reminder or a window is still there, the next one must be armed.
    void scheduleGoesOnWhateverTheCheckFound_data() {
        // An empty window means that none may be shown. The rows cover the quiet and the visible
        // way for a check to end, with and without something left open.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("userInitiated");
        QTest::addColumn<bool>("inFocus");
        QTest::addColumn<QString>("window");
        const QByteArray update = feedOffering("1.1.0");
        const QByteArray same = feedOffering("1.0.0");
        QTest::newRow("quiet reminder") << 200 << update << false << false << QString();
        QTest::newRow("update shown") << 200 << update << false << true << QStringLiteral("found");
        QTest::newRow("asked, update") << 200 << update << true << false << QStringLiteral("found");
        QTest::newRow("asked, up to date")
            << 200 << same << true << false << QStringLiteral("upToDate");
        QTest::newRow("asked, failed") << 500 << same << true << false << QStringLiteral("failed");
        QTest::newRow("nothing new") << 200 << same << false << false << QString();
        QTest::newRow("failed quietly") << 500 << same << false << false << QString();
    }
    void scheduleGoesOnWhateverTheCheckFound() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, userInitiated);
        QFETCH(bool, inFocus);
        QFETCH(QString, window);
        shortDelayMs_ = 1;
        // Made anew because the delay of 1 ms is copied when the updater is built.
        makeUpdater();
        // Without automatic checks no next one would be armed, and there would be no schedule to
        // follow.
        updater_->setAutomaticChecks(true);
        inFocus_ = inFocus;
        server_->answer(stablePath, {status, body, {}});
        check(userInitiated);
        QCOMPARE(dialogs_->shown.size(), window.isEmpty() ? 0 : 1);
        if (!window.isEmpty()) {
            // Compares the beginning alone, since a found window is recorded with its version, as
            // in "found 1.1.0".
            QVERIFY(dialogs_->shown.first().startsWith(window));
        }
        QVERIFY(updater_->controller().msUntilNextCheck().has_value());
        // Noted now, before the next check comes due, because it decides whether that one may ask
        // the server.
        const bool busy = !window.isEmpty() || updater_->isUpdatePending();

        // The next check comes due at once, while the window or the reminder is still there.
        updater_->controller().resetUpdateCycleAfterShortDelay();
        // More than a second left means that the 1 ms delay has run out and the regular interval
        // was armed after it. With nothing armed value_or(0) gives 0, and the wait goes on.
        QTRY_VERIFY_WITH_TIMEOUT(updater_->controller().msUntilNextCheck().value_or(0) > 1000,
                                 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!updater_->controller().isCheckRunning(), 5000);
        // A check that comes due while a window or a reminder is there passes without a request,
        // so "quiet reminder" stays at 1. "nothing new" has neither and reaches 2.
        QCOMPARE(server_->requests().size(), busy ? 1 : 2);
        QVERIFY(updater_->controller().msUntilNextCheck().has_value());

        if (window == QStringLiteral("found")) {
            dialogs_->closeFound(false);
        } else if (!window.isEmpty()) {
            dialogs_->close();
        }
        // Closing the window must not take the armed check away either.
        QVERIFY(updater_->controller().msUntilNextCheck().has_value());
    }

    void automaticChecksAreOffUntilTurnedOn() {
        QVERIFY(!updater_->automaticChecks());
        updater_->setAutomaticChecks(true);
        QVERIFY(updater_->automaticChecks());
        QCOMPARE(defaults_->object(AppcastUpdater::automaticChecksKey), QVariant(true));
        // A second updater on the same settings stands for the next start of the program, so the
        // choice must come from what was stored.
        makeUpdater();
        QVERIFY(updater_->automaticChecks());
    }
};

QTEST_GUILESS_MAIN(SoftwareUpdaterTest)
#include "test_SoftwareUpdater.moc"
