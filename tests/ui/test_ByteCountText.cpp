// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLocale>
#include <QTest>
#include <limits>
#include <ui/widgets/ByteCountText.h>

using lullwick::byteCountText;

// Checks the text shown for byte counts, with units in steps of 1024. KB are whole numbers, MB
// have up to one decimal and GB up to two, without trailing zeros. The table uses a fixed US
// locale, so the machine's own settings cannot change the result.
class ByteCountTextTest : public QObject {
    Q_OBJECT
private slots:
    void formats_data() {
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << quint64(0) << QStringLiteral("Zero KB");
        QTest::newRow("one byte") << quint64(1) << QStringLiteral("1 byte");
        QTest::newRow("bytes") << quint64(1000) << QStringLiteral("1,000 bytes");
        QTest::newRow("one KB") << quint64(1024) << QStringLiteral("1 KB");
        // 1536 / 1024 = 1.5, which rounds up to 2.
        QTest::newRow("KB rounded") << quint64(1536) << QStringLiteral("2 KB");
        // 300 / 1024 is about 0.29, so 5.29 becomes 5.3.
        QTest::newRow("MB one digit")
            << quint64(5 * 1024 * 1024 + 300 * 1024) << QStringLiteral("5.3 MB");
        // 1048566 / 1024 is about 1023.99, which would round to 1024 KB and so moves to the next
        // unit.
        QTest::newRow("almost one MB moves up")
            << quint64(1024 * 1024 - 10) << QStringLiteral("1 MB");
        QTest::newRow("one and a half GB") << quint64(1610612736) << QStringLiteral("1.5 GB");
        QTest::newRow("GB two digits") << quint64(1288490189) << QStringLiteral("1.2 GB");
        QTest::newRow("GB 2 digits kept") << quint64(1320702444) << QStringLiteral("1.23 GB");
        QTest::newRow("TB") << quint64(1099511627776ULL * 3) << QStringLiteral("3 TB");
        // Capped at the signed 64-bit limit: 2^63 / 2^40 = 2^23 = 8,388,608.
        QTest::newRow("beyond signed range is capped")
            << std::numeric_limits<quint64>::max() << QStringLiteral("8,388,608 TB");
    }
    void formats() {
        QFETCH(quint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(byteCountText(bytes, QLocale(QLocale::English, QLocale::UnitedStates)), text);
    }

    void followsTheLocalesDigits() {
        QCOMPARE(byteCountText(1610612736, QLocale(QLocale::German, QLocale::Germany)),
                 QStringLiteral("1,5 GB"));
    }
};

QTEST_GUILESS_MAIN(ByteCountTextTest)
#include "test_ByteCountText.moc"
