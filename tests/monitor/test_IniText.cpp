// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/defaults/IniDocument.h"
#include "monitor/defaults/IniText.h"
#include "monitor/defaults/QSettingsDefaultsStore.h"

#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <iterator>

using namespace lullwick;

namespace {

// Checks that the text IniText and QSettingsDefaultsStore produce and the text QSettings produces
// can stand in for each other, with QSettings as the yardstick. One shared list of values is
// compared byte for byte, then read by QSettings after the store wrote it, and by the store after
// QSettings wrote it. Randomly assembled files then show what a write does to the keys around it,
// and small tables pin single values, keys and line lookups. Writers sit in inner scopes, because
// QSettings flushes in its destructor and a file must be complete before the next reader opens it.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVariant's == can call values of different numeric types equal, such as true and 1, so the types
// are compared as well.
bool same(const QVariant& a, const QVariant& b) {
    return a.metaType() == b.metaType() && a == b;
}

QByteArray allBytes() {
    QByteArray bytes;
    // The counter is an int because a char could not reach 256 to end the loop.
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i);
    }
    return bytes;
}

/// Values of every type Lullwick writes, with the characters that need escapes, quotes or
/// encoding, and the places where escapes meet digits.
QList<QVariant> values() {
    // Arrays that hold a NUL are given with their length, since the constructor would otherwise
    // stop at the first one. String literals are split after a hex escape so that it does not
    // swallow the digits that follow. The Berlin time falls in the hour skipped when clocks go
    // forward, so that local time does not exist.
    QList<QVariant> list = {
        QByteArray(),
        QByteArray("[]"),
        QByteArray(
            R"([{"bundleIdentifier":"a.b","name":"Caf\u00e9, \"x\"; y=z","action":"hide","minutes":5}])"),
        allBytes(),
        QByteArray("\0"
                   "1234\x01"
                   "abc\x7f"
                   "F",
                   12),
        QByteArray(" leading and trailing "),
        QByteArray("\\ ends in a backslash\\"),
        QByteArray("@ByteArray(inside)"),
        QByteArray(R"({"a":"é"})"),
        true,
        false,
        QString(),
        QStringLiteral("log"),
        QStringLiteral("@starts with an at"),
        QStringLiteral("@@two"),
        QStringLiteral("true"),
        QStringLiteral("a, b"),
        QStringLiteral(" spaced "),
        QStringLiteral("tab\tnew\nline\r\"quote\" back\\slash ;=,"),
        QString::fromUtf8("Grüße 🙂 日本"),
        QString(QChar(0)) + QStringLiteral("12"),
        QStringLiteral("\x01"
                       "0"),
        QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, QTimeZone::utc()),
        QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc()),
        QDateTime::fromMSecsSinceEpoch(-62'135'596'800'000, QTimeZone::utc()),
        QDateTime(QDate(2026, 3, 29), QTime(2, 30), QTimeZone("Europe/Berlin")),
    };
    // The fixed seed gives every call the same list, so the index a failing test traces names the
    // same value in another run. The loop adds 400 entries, a byte array and a string in each
    // round.
    QRandomGenerator random(14);
    for (int i = 0; i < 200; ++i) {
        // The upper bound is exclusive, so lengths run from 1 to 63. The loop below fills every
        // byte left uninitialised here.
        QByteArray bytes(random.bounded(1, 64), Qt::Uninitialized);
        for (char& byte : bytes) {
            // Bias towards the characters that matter to the format.
            static const char interesting[] = "\\\"\0,;= \t\n\r0179afAFx@()";
            // One draw in three comes from the list. sizeof counts the literal's closing NUL too,
            // so that index is a valid pick.
            byte = random.bounded(3) == 0
                       ? interesting[random.bounded(static_cast<int>(sizeof interesting))]
                       : static_cast<char>(random.bounded(256));
        }
        list.append(bytes);
        QString text;
        for (int j = 0; j < bytes.size(); ++j) {
            // Code units from 1 to 0xD7FE stay below the surrogates, so each is a whole character
            // and the string survives UTF-8 encoding unchanged.
            text += QChar(static_cast<char16_t>(random.bounded(1, 0xD7FF)));
        }
        list.append(text);
    }
    return list;
}

class IniTextTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a directory to write in.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path(const char* name) const { return dir_.filePath(name); }
    // Each test gets a fixture of its own, and so an empty directory, which is deleted with its
    // files when the fixture goes.
    QTemporaryDir dir_;
};

TEST_F(IniTextTest, ValuesAreWrittenByteForByteAsQSettingsWritesThem) {
    const QList<QVariant> all = values();
    for (qsizetype i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        const QString file = path("qsettings.conf");
        // Without the old file, a write that fails shows up as empty text instead of the previous
        // round's result.
        QFile::remove(file);
        {
            QSettings settings(file, QSettings::NativeFormat);
            settings.setValue("key", all[i]);
        }
        // A key without a group lands in the General section, so true must give
        // "[General]\nkey=true\n", down to the last newline.
        EXPECT_EQ(readAll(file), "[General]\nkey=" + IniText::valueText(all[i]) + "\n");
    }
}

TEST_F(IniTextTest, QSettingsReadsBackWhatTheStoreWrote) {
    const QList<QVariant> all = values();
    for (qsizetype i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        // QSettings keeps files it read in a cache of its own, by name.
        const QString file = dir_.filePath(QStringLiteral("store%1.conf").arg(i));
        {
            QSettingsDefaultsStore store(file);
            store.setObject("key", all[i]);
            // Asserted before the read, so that a failed save is not mistaken for text QSettings
            // cannot understand.
            ASSERT_TRUE(store.lastWriteSaved());
        }
        QSettings settings(file, QSettings::NativeFormat);
        QVariant read = settings.value("key");
        const int type = all[i].metaType().id();
        // The file holds no type for a bool, so QSettings hands back the string "true" or "false".
        if (type == QMetaType::Bool) {
            read = read.toString() == u"true";
        } else if (type == QMetaType::QString && read.metaType().id() == QMetaType::QStringList) {
            // QSettings splits text at unquoted commas; joining {"a", "b"} restores "a, b".
            read = read.toStringList().join(u", ");
        }
        // Dates are compared as moments in time, since QDateTime's == does not ask for the same
        // zone. Everything else must match in type too.
        EXPECT_TRUE(type == QMetaType::QDateTime ? read.toDateTime() == all[i].toDateTime()
                                                 : same(read, all[i]))
            << read.toString().toStdString();
    }
}

TEST_F(IniTextTest, TheStoreReadsWhatQSettingsWrote) {
    const QList<QVariant> all = values();
    const QString file = path("many.conf");
    {
        QSettings settings(file, QSettings::NativeFormat);
        for (qsizetype i = 0; i < all.size(); ++i) {
            settings.setValue(QStringLiteral("key%1").arg(i), all[i]);
        }
    }
    const QSettingsDefaultsStore store(file);
    QSettings settings(file, QSettings::NativeFormat);
    for (qsizetype i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        const QString key = QStringLiteral("key%1").arg(i);
        // The yardstick is what QSettings reads back, not the value that went in.
        QVariant expected = settings.value(key);
        // The bool true and the string "true" are the same text in the file, and the store is
        // expected to read both as a bool.
        if (expected == QVariant(QStringLiteral("true")) ||
            expected == QVariant(QStringLiteral("false"))) {
            expected = expected.toString() == u"true";
        }
        EXPECT_TRUE(same(store.object(key), expected)) << key.toStdString();
    }
}

// Hand-made files of every shape: after a run writes three keys, QSettings itself reads every
// other key of the file as before, and the three as written.
TEST_F(IniTextTest, WritingKeysNeverChangesHowQSettingsReadsTheOthers) {
    // Some pieces lack a newline or end in a backslash, so they run into whatever follows:
    // "trailing=x" before "[Other]\n" makes the single line "trailing=x[Other]", and no section
    // starts.
    const QByteArray pieces[] = {
        "[General]\n",
        "[Other]\n",
        "[general]\r\n",
        "[General\n",
        "; a comment\n",
        "# not a comment\n",
        "\n",
        "\r\n",
        "key=value\n",
        "  spaced = value with blanks  \n",
        "quoted=\"a;b,c=d\"\n",
        "list=1, 2, 3\n",
        "continued=abc\\\n",
        "\\\n",
        "open=\"unterminated\n",
        "garbage line\n",
        "\xff\xfe\x80\n",
        "=\n",
        "enabled=true\n",
        "enabled=@Variant(\\0\\0\\0\\x7f)\n",
        "settingsTab=apps ; the tab\n",
        "pausedUntil=@DateTime(\\0\\0\\0\\x10\\0)\n",
        "pausedUntil=x\n",
        "rules=@ByteArray([])\n",
        "sl%61sh\\key=1\n",
        "trailing=x",
        "\xef\xbb\xbf",
    };
    QRandomGenerator random(1414);
    int checked = 0;
    for (int round = 0; round < 200; ++round) {
        QByteArray before;
        const int count = random.bounded(1, 10);
        for (int i = 0; i < count; ++i) {
            // Pieces are drawn with repeats, one to nine per file, so duplicate keys and sections
            // occur.
            before += pieces[random.bounded(static_cast<int>(std::size(pieces)))];
        }
        SCOPED_TRACE(before.toStdString());
        const QString file = dir_.filePath(QStringLiteral("shape%1.conf").arg(round));
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(before);
        }
        // Taken before the store touches the file, as this is the reading that must survive.
        QMap<QString, QVariant> expected;
        {
            QSettings settings(file, QSettings::NativeFormat);
            for (const QString& key : settings.allKeys()) {
                expected.insert(key, settings.value(key));
            }
        }
        QString problem;
        {
            QSettingsDefaultsStore store(file);
            store.setBool("enabled", false);
            store.setObject("settingsTab", QStringLiteral("log"));
            // Setting an invalid QVariant removes the key, which the last check of the round
            // confirms.
            store.setObject("pausedUntil", QVariant());
            problem = store.problem();
        }
        // What is not a settings file at all is left alone; that has tests of its own.
        if (!problem.isEmpty()) {
            EXPECT_EQ(readAll(file), before);
            continue;
        }
        ++checked;
        // The random file may already hold these three keys. Only the General ones are dropped:
        // "Other/enabled" is a different key and must still come through unchanged.
        expected.remove("enabled");
        expected.remove("settingsTab");
        expected.remove("pausedUntil");
        QSettings settings(QStringLiteral("%1").arg(file), QSettings::NativeFormat);
        QMap<QString, QVariant> read;
        for (const QString& key : settings.allKeys()) {
            if (key != u"enabled" && key != u"settingsTab" && key != u"pausedUntil") {
                read.insert(key, settings.value(key));
            }
        }
        EXPECT_EQ(read, expected) << readAll(file).toStdString();
        EXPECT_EQ(settings.value("enabled"), QVariant(QStringLiteral("false")));
        EXPECT_EQ(settings.value("settingsTab"), QVariant(QStringLiteral("log")));
        EXPECT_FALSE(settings.contains("pausedUntil"));
    }
    // Rounds that end in a problem skip the main checks, so more than 150 of the 200 must have
    // reached them for the test to count.
    EXPECT_GT(checked, 150);
}

// Text QSettings would read with changes, or not at all, is a value that cannot be read; the
// rest reads as QSettings reads it.
TEST(IniText, ReadsLikeQSettingsAndFlagsWhatItCannotReadFaithfully) {
    struct Case {
        const char* what;
        QByteArray text;
        QVariant expected;
    };
    // A marker distinct from the invalid QVariant, which is the proper reading of "@Invalid()".
    const QVariant unreadable = QVariant::fromValue(UnreadableValue{});
    // Byte data is decoded from UTF-8 and then narrowed to Latin-1: \xc3\xa9 is U+00E9 and becomes
    // the one byte \xe9, while \xe2\x82\xac is U+20AC, which no Latin-1 byte can hold.
    const Case cases[] = {
        {"plain", "abc", QStringLiteral("abc")},
        {"trailing blanks", "abc  \t", QStringLiteral("abc")},
        {"quoted blanks", "\" abc \"", QStringLiteral(" abc ")},
        {"escaped blank", "abc\\x20", QStringLiteral("abc ")},
        {"list", "a, b", QStringList{"a", "b"}},
        {"data", "@ByteArray(\\0\\x1)", QByteArray("\0\x01", 2)},
        {"invalid", "@Invalid()", QVariant()},
        {"escaped at", "@@x", QStringLiteral("@x")},
        {"data cut off", "@ByteArray([]\\", QStringLiteral("@ByteArray([]")},
        {"text not UTF-8", "caf\xe9", unreadable},
        {"data not UTF-8", "@ByteArray(\xff\xfe)", unreadable},
        {"data beyond Latin-1", "@ByteArray(\xe2\x82\xac)", unreadable},
        {"data as Latin-1 written as UTF-8", "@ByteArray(\xc3\xa9)", QByteArray("\xe9")},
        {"unknown serialised type", "@Variant(\\0\\0\\x4\\0\\0\\0\\0\\x5Oops!)", unreadable},
        {"serialised list", "@Variant(\\0\\0\\0\\t\\0\\0\\0\\0\\0)", unreadable},
        {"serialised data cut short", "@Variant(\\0\\0\\0\\f\\0\\0\\0\\x10\\x61)", unreadable},
        {"date cut short", "@DateTime(\\0\\0\\0\\x10\\0)", unreadable},
        {"rectangle", "@Rect(1 2 3 4)", unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QVariant read = IniText::value(c.text);
        EXPECT_TRUE(same(read, c.expected)) << read.typeName();
    }
}

TEST(IniText, KeysAreEscapedAndUnescapedAsQSettingsDoes) {
    EXPECT_EQ(IniText::keyText(QStringLiteral("rizuLog")), "rizuLog");
    // The group separator turns into a backslash and the blank into its hex code, so "a/b c"
    // becomes "a\b%20c".
    EXPECT_EQ(IniText::keyText(QStringLiteral("a/b c")), "a\\b%20c");
    EXPECT_EQ(IniText::key("a\\b%20c%U00e9"), QString::fromUtf8("a/b cé"));
    // A percent sign with no hex digits after it stands for itself.
    EXPECT_EQ(IniText::key("100%"), QStringLiteral("100%"));
}

TEST(IniDocument, FindsTheLineQSettingsReadsForAKey) {
    // The first enabled line precedes any section header and so counts as General, as do the lines
    // under [general], whose case does not matter. The one under [Other] belongs to another key.
    const IniDocument document(
        "\xef\xbb\xbf; comment\r\nenabled=false\r\n[Other]\nenabled=1\n[general]\n"
        "  enabled = true ; note\nrules=\"a;b\"\nrules=second\n");
    // The later General line wins over "false". The text comes back raw: the comment is cut off,
    // but the blanks on both sides of the value stay.
    EXPECT_EQ(document.valueText("enabled"), " true ");
    EXPECT_EQ(document.valueText("rules"), "second");
    // Key names, unlike the section name, are matched by case.
    EXPECT_EQ(document.valueText("Enabled"), std::nullopt);
    // Lookup covers the General section only, so a key with a group is not found even though the
    // line exists.
    EXPECT_EQ(document.valueText("Other/enabled"), std::nullopt);
}

} // namespace
