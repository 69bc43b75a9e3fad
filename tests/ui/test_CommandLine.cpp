// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>
#include <ui/system/CommandLine.h>

using lullwick::CommandLine;
using lullwick::SettingsTab;
using Kind = lullwick::CommandLine::Kind;
using Length = lullwick::Pause::Length;

// Runs argument lists through CommandLine::parse and compares the resulting kind, its detail and,
// where a row gives one, the exact error text. The data function fills one table whose integer
// column holds either a tab index or a pause length, and the test reads it according to the kind
// it expects. A further test turns the pause lengths into their words and back. The macro makes
// Kind known to QVariant, which carries the values from the data columns to QFETCH.
Q_DECLARE_METATYPE(lullwick::CommandLine::Kind)

class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void parse_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("detail");
        QTest::addColumn<QString>("error");

        // The defaults keep the rows short. A detail of -1 stands for "none expected", and an
        // empty error means that the text is not compared, so a row such as "bad tab" checks the
        // kind alone.
        const auto row = [](const char* name, QStringList arguments, Kind kind, int detail = -1,
                            QString error = {}) {
            QTest::newRow(name) << arguments << kind << detail << error;
        };
        row("nothing", {}, Kind::launch);
        // The row mixes an option with a separate value, one with an attached value and a bare
        // flag. "offscreen" must be taken as the value of -platform and not as a stray word, which
        // would be a usage error.
        row("qt options", {"-platform", "offscreen", "-style=fusion", "-reverse"}, Kind::launch);
        row("help", {"--help"}, Kind::help);
        row("short help", {"-h"}, Kind::help);
        row("help wins over errors", {"--bogus", "--help"}, Kind::help);
        row("version", {"--version"}, Kind::version);
        row("short version", {"-v"}, Kind::version);
        row("settings", {"--settings"}, Kind::showSettings, -1);
        row("settings on a tab", {"--settings=log"}, Kind::showSettings,
            static_cast<int>(SettingsTab::log));
        row("enable", {"--enable"}, Kind::enable);
        row("disable", {"--disable"}, Kind::disable);
        row("resume", {"--resume"}, Kind::resume);
        row("status", {"--status"}, Kind::status);
        // The length converts to int by itself to fit the detail column; parse() compares it with
        // value() of the parsed length.
        row("pause attached", {"--pause=15m"}, Kind::pause, Length::fifteenMinutes);
        row("pause separate", {"--pause", "1h"}, Kind::pause, Length::oneHour);
        row("pause 3h", {"--pause=3h"}, Kind::pause, Length::threeHours);
        row("pause tomorrow", {"--pause", "tomorrow"}, Kind::pause, Length::untilTomorrow);

        row("unknown option", {"--bogus"}, Kind::usageError, -1,
            "lullwick: unknown option “--bogus”\nTry “lullwick --help” for the options.\n");
        row("unknown short option", {"-x"}, Kind::usageError, -1,
            "lullwick: unknown option “-x”\nTry “lullwick --help” for the options.\n");
        row("value on a flag", {"--status=yes"}, Kind::usageError, -1,
            "lullwick: unknown option “--status=yes”\nTry “lullwick --help” for the options.\n");
        row("pause without length", {"--pause"}, Kind::usageError, -1,
            "lullwick: option “--pause” needs a value\nTry “lullwick --help” for the options.\n");
        // An option cannot serve as the length, so this must end neither as a pause nor as a
        // status request.
        row("pause followed by option", {"--pause", "--status"}, Kind::usageError);
        row("bad length", {"--pause=2h"}, Kind::usageError, -1,
            "lullwick: “2h” is not a pause length; choose 15m, 1h, 3h or tomorrow\n"
            "Try “lullwick --help” for the options.\n");
        row("bad tab", {"--settings=Apps"}, Kind::usageError);
        row("two requests", {"--enable", "--status"}, Kind::usageError, -1,
            "lullwick: “--status”: give only one of the options that act on Lullwick\n"
            "Try “lullwick --help” for the options.\n");
        // Repeating a request counts as giving two, even though both ask for the same thing.
        row("same request twice", {"--resume", "--resume"}, Kind::usageError);
        row("stray word", {"status"}, Kind::usageError, -1,
            "lullwick: unexpected argument “status”\nTry “lullwick --help” for the options.\n");
        row("qt option without value", {"-platform"}, Kind::usageError);
    }

    void parse() {
        QFETCH(QStringList, arguments);
        QFETCH(Kind, kind);
        QFETCH(int, detail);
        QFETCH(QString, error);
        const CommandLine line = CommandLine::parse(arguments);
        QCOMPARE(line.kind, kind);
        // A tab is optional with --settings: -1 expects none, and a number from 0 up expects the
        // tab with that index. The comparison is >= 0 because 0 can be the index of a tab.
        if (kind == Kind::showSettings) {
            QCOMPARE(line.tab.has_value(), detail >= 0);
            if (detail >= 0) {
                QCOMPARE(static_cast<int>(*line.tab), detail);
            }
        }
        if (kind == Kind::pause) {
            // QVERIFY leaves the test when it fails, so the next line does not read an empty
            // optional.
            QVERIFY(line.pauseLength.has_value());
            QCOMPARE(static_cast<int>(line.pauseLength->value()), detail);
        }
        if (!error.isEmpty()) {
            QCOMPARE(line.errorText(), error);
        }
    }

    void pauseWordsRoundTrip() {
        for (const Length length : Length::allCases) {
            QCOMPARE(CommandLine::pauseLengthFromWord(CommandLine::pauseWord(length)), length);
        }
        // Words are matched with their case, so "15M" is refused although "15m" is a length, and
        // an empty word gives no length either.
        QVERIFY(!CommandLine::pauseLengthFromWord(QStringLiteral("15M")));
        QVERIFY(!CommandLine::pauseLengthFromWord(QString()));
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "test_CommandLine.moc"
