// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>
#include <ui/updater/AppcastFeed.h>
#include <ui/updater/VersionComparison.h>

using namespace lullwick;

namespace {

// Checks how the updater orders version texts and what it accepts from an RSS feed, using
// documents built in memory. This helper wraps item markup in a channel with the sparkle namespace
// declared, so most tests supply only the items. Qt Test runs a table test once for each row that
// the slot with the "_data" suffix adds. Two kinds of failure are kept apart: an unusable item is
// dropped while parsing still succeeds, whereas an unusable document makes parsing fail with an
// error text.
QByteArray feed(const QByteArray& items) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/"
           "sparkle\">\n<channel><title>Lullwick</title>\n" +
           items + "</channel></rss>\n";
}

} // namespace

class AppcastTest : public QObject {
    Q_OBJECT
private slots:
    void ordersVersions_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("equal") << "0.1.0"
                               << "0.1.0" << 0;
        QTest::newRow("missing parts are zero") << "1.2"
                                                << "1.2.0" << 0;
        // Parts are compared as numbers: 10 is more than 9, although as text "1.10" would sort
        // before "1.9".
        QTest::newRow("numbers by value") << "1.10"
                                          << "1.9" << 1;
        QTest::newRow("patch") << "0.1.0"
                               << "0.1.1" << -1;
        // A tail after the hyphen makes a version older than the same numbers without it, so users
        // of a beta are offered the final release.
        QTest::newRow("pre-release first") << "1.0-beta.2"
                                           << "1.0" << -1;
        // Numbers inside the tail go by value too, so beta.10 follows beta.9.
        QTest::newRow("pre-release numbers") << "1.0-beta.10"
                                             << "1.0-beta.9" << 1;
        QTest::newRow("alpha before beta") << "1.0-alpha"
                                           << "1.0-beta" << -1;
        QTest::newRow("build metadata ignored") << "1.0+abc"
                                                << "1.0" << 0;
        QTest::newRow("leading v") << "v2.0"
                                   << "1.9.9" << 1;
    }
    void ordersVersions() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(compareVersions(a, b), order);
        // Swapping the arguments must flip the sign. The results are compared for equality, so
        // compareVersions has to return exactly -1, 0 or 1, not just some negative or positive
        // number.
        QCOMPARE(compareVersions(b, a), -order);
    }

    void readsItems() {
        // The first item carries two versions, and the short version string 0.2.0 must win over
        // the build number 20. The second has its version only as an attribute of the enclosure,
        // and its title names none.
        const auto items = AppcastFeed::parse(feed(
            "<item><title>Lullwick 0.2.0</title>"
            "<sparkle:shortVersionString>0.2.0</sparkle:shortVersionString>"
            "<sparkle:version>20</sparkle:version>"
            "<link>https://lullwick.app/releases/0.2.0</link></item>"
            "<item><title>From the enclosure</title><link>https://lullwick.app/r/0.3</link>"
            "<enclosure url=\"https://lullwick.app/x.tar.gz\" sparkle:version=\"0.3.0\"/></item>"));
        QVERIFY(items.ok());
        QCOMPARE(items->size(), 2);
        QCOMPARE(items->at(0).version, QStringLiteral("0.2.0"));
        QCOMPARE(items->at(0).downloadPage,
                 QUrl(QStringLiteral("https://lullwick.app/releases/0.2.0")));
        QCOMPARE(items->at(1).version, QStringLiteral("0.3.0"));
        QCOMPARE(AppcastFeed::newestAfter(*items, QStringLiteral("0.1.0"))->version,
                 QStringLiteral("0.3.0"));
        // Only a strictly newer version counts: with 0.3.0 installed, the 0.3.0 item is not
        // offered.
        QCOMPARE(AppcastFeed::newestAfter(*items, QStringLiteral("0.3.0")), std::nullopt);
    }

    // The page is opened in the browser, so only HTTPS pages are offered.
    void leavesOutItemsThatCannotBeOffered_data() {
        QTest::addColumn<QByteArray>("item");
        // Each row has a single flaw. Here the link is a valid HTTPS one, so only the missing
        // version can be what drops the item.
        QTest::newRow("no version") << QByteArray("<item><link>https://a.example/</link></item>");
        QTest::newRow("plain http page")
            << QByteArray("<item><sparkle:version>9.0</sparkle:version>"
                          "<link>http://a.example/</link></item>");
        QTest::newRow("local file") << QByteArray("<item><sparkle:version>9.0</sparkle:version>"
                                                  "<link>file:///usr/bin/xterm</link></item>");
        QTest::newRow("no link") << QByteArray(
            "<item><sparkle:version>9.0</sparkle:version></item>");
        // The element has the right local name but lacks the sparkle prefix, so it must not be
        // taken for the version.
        QTest::newRow("version without namespace")
            << QByteArray("<item><version>9.0</version><link>https://a.example/</link></item>");
    }
    void leavesOutItemsThatCannotBeOffered() {
        QFETCH(QByteArray, item);
        const auto items = AppcastFeed::parse(feed(item));
        // Dropping an item is no error: the parse succeeds and gives an empty list.
        QVERIFY(items.ok());
        QVERIFY(items->isEmpty());
    }

    // The version is shown to the user: anything but a plain version text leaves the item out.
    void offersOnlyPlainVersionTexts_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("offered");
        QTest::newRow("one number") << QStringLiteral("2") << true;
        QTest::newRow("three numbers") << QStringLiteral("2.10.3") << true;
        QTest::newRow("beta") << QStringLiteral("2.0-beta.2") << true;
        QTest::newRow("release candidate") << QStringLiteral("2.0-rc1") << true;
        QTest::newRow("markup") << QStringLiteral("<b>2.0</b>") << false;
        QTest::newRow("link") << QStringLiteral("2.0 <a href=\"https://x.example/\">x</a>")
                              << false;
        QTest::newRow("words") << QStringLiteral("latest") << false;
        QTest::newRow("empty tail") << QStringLiteral("2.0-") << false;
        QTest::newRow("leading dot") << QStringLiteral(".2") << false;
        QTest::newRow("double dot") << QStringLiteral("2..0") << false;
        QTest::newRow("inner space") << QStringLiteral("2. 0") << false;
        QTest::newRow("line break") << QStringLiteral("2.0\n3.0") << false;
        // The text has 4 + 200 = 204 characters. Letters are allowed in the tail, as "rc1" shows,
        // so it is the length that rules this one out.
        QTest::newRow("very long") << QStringLiteral("2.0-") + QString(200, u'a') << false;
    }
    void offersOnlyPlainVersionTexts() {
        QFETCH(QString, version);
        QFETCH(bool, offered);
        // Escaping lets the markup reach the check as text: "<b>2.0</b>" is sent as
        // "&lt;b&gt;2.0&lt;/b&gt;". Unescaped, the XML reader would see a child element instead.
        const QByteArray escaped = version.toHtmlEscaped().toUtf8();
        const auto items = AppcastFeed::parse(
            feed("<item><sparkle:shortVersionString>" + escaped +
                 "</sparkle:shortVersionString><link>https://lullwick.app/r</link></item>"));
        QVERIFY(items.ok());
        QCOMPARE(items->size(), offered ? 1 : 0);
        if (offered) {
            // The version must come through unchanged, not merely be accepted.
            QCOMPARE(items->first().version, version);
        }
    }

    void rejectsDocumentsThatAreNoFeed_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("html") << QByteArray("<html><body>Not found</body></html>");
        // The first 120 bytes end inside the namespace address in the rss start tag, so the
        // document breaks off before the channel begins.
        QTest::newRow("cut short") << feed("<item>").left(120);
        QTest::newRow("unclosed item")
            << QByteArray("<rss><channel><item><title>x</title></channel></rss>");
        QTest::newRow("rss without channel") << QByteArray("<rss version=\"2.0\"></rss>");
        // The feed itself is complete here, but XML allows only one root element, so the second
        // one must spoil the document.
        QTest::newRow("trailing garbage") << feed("") + "<rss/>";
    }
    void rejectsDocumentsThatAreNoFeed() {
        QFETCH(QByteArray, document);
        const auto items = AppcastFeed::parse(document);
        QVERIFY(!items.ok());
        // A failure has to explain itself: an empty error text would fail the test as well.
        QVERIFY(!items.error().isEmpty());
    }
};

QTEST_GUILESS_MAIN(AppcastTest)
#include "test_Appcast.moc"
