// SPDX-License-Identifier: GPL-3.0-or-later
#include "IniText.h"

#include <QDataStream>
#include <QDateTime>
#include <QIODevice>
#include <QStringDecoder>
#include <QStringList>
#include <QVariantList>
#include <algorithm>
#include <array>
#include <optional>

namespace lullwick::IniText {

namespace {

// Turns typed values into the bytes that stand for them on an INI line and back, and does the same
// for keys. Writing goes from valueText to plainText, which makes text with an "@" prefix for
// types that need one, and on to escaped, which makes bytes of it. Reading undoes those steps in
// reverse: value calls unescaped for escapes, quotes and commas, then fromText for the prefixes.
// The two directions depend on the same prefixes, stream versions and escapes, so a change to one
// needs its counterpart in the other. keyText and key are a separate pair with percent escapes. No
// state outlives a call.
constexpr QLatin1StringView byteArrayPrefix("@ByteArray(");
constexpr QLatin1StringView variantPrefix("@Variant(");
constexpr QLatin1StringView dateTimePrefix("@DateTime(");
constexpr QLatin1StringView stringPrefix("@String(");

bool isHexDigit(char16_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The -1 for anything but a hex digit is what ends the digit loop in unescaped.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

int octalValue(char c) {
    return c >= '0' && c <= '7' ? c - '0' : -1;
}

// The number is not padded, so code 1 becomes "\x1". Its length does not tell a reader where the
// escape ends, which is why escaped has to watch the character that follows.
void appendHex(QByteArray& out, uint code) {
    out += "\\x";
    out += QByteArray::number(code, 16);
}

/// QSettings' escaping of one value: control characters and, in serialised values, everything
/// outside ASCII as escapes, other text as UTF-8, quoted when it holds a separator or starts or
/// ends with a space.
QByteArray escaped(const QString& text) {
    // In these three forms each character stands for one byte of data, so 0xE9 must come back as
    // that one character and is written as "\xe9". "@String(" is left out because it wraps real
    // text, which stays UTF-8.
    const bool asUtf8 = !(text.startsWith(byteArrayPrefix) || text.startsWith(variantPrefix) ||
                          text.startsWith(dateTimePrefix));
    QByteArray out;
    out.reserve(text.size() * 3 / 2);
    bool needsQuotes = false;
    // After a numeric escape a hex digit would be read as part of it.
    bool escapeHexDigits = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == ';' || c == ',' || c == '=') {
            needsQuotes = true;
        }
        // The flag stays set after this branch, so a whole run of hex digits is escaped. U+0001
        // followed by "bg" becomes "\x1\x62g"; with a plain "b" it would read back as the single
        // character 0x1b.
        if (escapeHexDigits && isHexDigit(c)) {
            appendHex(out, c);
            continue;
        }
        escapeHexDigits = false;
        switch (c) {
        // "\0" reads back as an octal escape that takes further octal digits, so a following "7"
        // has to be escaped as well.
        case '\0':
            out += "\\0";
            escapeHexDigits = true;
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '"':
        case '\\':
            out += '\\';
            out += static_cast<char>(c);
            break;
        default:
            if (c <= 0x1F || (c >= 0x7F && !asUtf8)) {
                appendHex(out, c);
                escapeHexDigits = true;
            } else if (c >= 0x80) {
                // Both halves of a surrogate pair are converted together, as one half alone has no
                // UTF-8 form. The extra step of the index then passes over the low half.
                const bool pair = QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                                  text.at(i + 1).isLowSurrogate();
                out += text.mid(i, pair ? 2 : 1).toUtf8();
                i += pair ? 1 : 0;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    // Outside quotes a comma would split the value into a list, and the reader would drop blanks
    // at either end.
    if (needsQuotes || out.startsWith(' ') || out.endsWith(' ')) {
        out.prepend('"');
        out += '"';
    }
    return out;
}

// The stream version fixes the byte layout, so it has to equal the one fromText passes to
// deserialised for the same prefix. The bytes are widened one to a character, which latin1
// reverses on reading.
QString serialised(const char* prefix, const QVariant& value, QDataStream::Version version) {
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(version);
        stream << value;
    }
    return QLatin1StringView(prefix) + QLatin1StringView(bytes) + u')';
}

/// The text QSettings keeps for a value before escaping.
QString plainText(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray:
        return byteArrayPrefix + QLatin1StringView(value.toByteArray()) + u')';
    // These types carry no mark of their type: the number 5 is written as "5" and value gives it
    // back as the string "5".
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double: {
        QString text = value.toString();
        // A NUL inside text is marked by the "@String(" wrapper, which fromText takes off again.
        if (text.contains(QChar::Null)) {
            return stringPrefix + text + u')';
        }
        // Doubling a leading "@" keeps ordinary text from being taken for a prefix: "@Invalid()"
        // is stored as "@@Invalid()", and fromText drops the extra sign.
        return text.startsWith(u'@') ? u'@' + text : text;
    }
    case QMetaType::QDateTime:
        return serialised("@DateTime(", value, QDataStream::Qt_5_6);
    default:
        return serialised("@Variant(", value, QDataStream::Qt_4_0);
    }
}

/// Text being read back; lossy when its bytes were not UTF-8.
struct Unescaped {
    QString text;
    QStringList list;
    bool isList = false;
    bool lossy = false;
    /// One decoder for the whole value, as QSettings has: it drops a byte order mark only at
    /// the very start, and a character may continue across an escape.
    QStringDecoder decoder{QStringDecoder::Utf8};
    QByteArray raw;
};

// The bytes are kept beside the decoded text because validity is judged at the end, over all runs
// joined together.
void appendUtf8(Unescaped& out, QByteArrayView bytes) {
    out.raw += bytes;
    out.text += out.decoder(bytes);
}

// Characters before `limit` came from escapes or quotes, or stand before one, and are kept even
// when they are blanks.
void chopTrailingBlanks(QString& text, qsizetype limit) {
    while (text.size() > limit && (text.back() == u' ' || text.back() == u'\t')) {
        text.chop(1);
    }
}

/// QSettings' reading of the text after "=": escapes, quotes, and commas that make a list.
Unescaped unescaped(QByteArrayView in) {
    static constexpr std::array<std::pair<char, char>, 11> simpleEscapes{{{'a', '\a'},
                                                                          {'b', '\b'},
                                                                          {'f', '\f'},
                                                                          {'n', '\n'},
                                                                          {'r', '\r'},
                                                                          {'t', '\t'},
                                                                          {'v', '\v'},
                                                                          {'"', '"'},
                                                                          {'?', '?'},
                                                                          {'\'', '\''},
                                                                          {'\\', '\\'}}};
    Unescaped out;
    const qsizetype size = in.size();
    qsizetype i = 0;
    bool inQuotes = false;
    bool quoted = false;
    // A value cut off inside an escape keeps its trailing blanks.
    bool cutOff = false;
    const auto skipBlanks = [&] {
        while (i < size && (in[i] == ' ' || in[i] == '\t')) {
            ++i;
        }
    };
    skipBlanks();
    qsizetype chopLimit = 0;
    while (i < size && !cutOff) {
        const char c = in[i];
        if (c == '\\') {
            // A backslash as the last byte adds nothing, but the blanks before it stay: "a \"
            // reads as "a" and a space.
            if (++i >= size) {
                cutOff = true;
                break;
            }
            const char e = in[i++];
            const auto simple = std::find_if(simpleEscapes.begin(), simpleEscapes.end(),
                                             [e](const auto& pair) { return pair.first == e; });
            if (simple != simpleEscapes.end()) {
                out.text += QLatin1Char(simple->second);
            } else if (e == 'x' || octalValue(e) >= 0) {
                const bool hex = e == 'x';
                // "\x" without a hex digit after it adds nothing and reading goes on with the next
                // character, so "\xg" reads as "g".
                if (hex && (i >= size || hexValue(in[i]) < 0)) {
                    cutOff = i >= size;
                    chopLimit = out.text.size();
                    continue;
                }
                char16_t code = hex ? 0 : static_cast<char16_t>(octalValue(e));
                // An escape takes as many digits as follow, and `code` keeps the low 16 bits:
                // "\x12345" gives 0x2345. In octal, "\101" goes 1, 8, 65 and gives "A".
                for (int digit = 0;
                     i < size && (digit = hex ? hexValue(in[i]) : octalValue(in[i])) >= 0; ++i) {
                    code = static_cast<char16_t>((code << (hex ? 4 : 3)) + digit);
                }
                out.text += QChar(code);
                cutOff = i >= size;
            } else if (e == '\n' || e == '\r') {
                // A line continuation; either pair of line ends counts as one.
                if (i < size && (in[i] == '\n' || in[i] == '\r') && in[i] != e) {
                    ++i;
                }
            }
            // Whatever an escape produced lies before the limit, so a tab written as "\t" at the
            // end survives while plain blanks after it are cut. An unknown escape such as "\q"
            // reaches this line with both of its characters dropped.
            chopLimit = out.text.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            // Blanks after a closing quote do not count, and text behind them joins on: `"a" b`
            // reads as "ab".
            if (!inQuotes) {
                skipBlanks();
                chopLimit = out.text.size();
            }
        } else if (c == ',' && !inQuotes) {
            if (!quoted) {
                chopTrailingBlanks(out.text, chopLimit);
            }
            out.isList = true;
            out.list.append(out.text);
            out.text.clear();
            quoted = false;
            ++i;
            skipBlanks();
            chopLimit = 0;
        } else {
            // The search starts one past `i`, so a comma inside quotes is taken as the first byte
            // of the run and the loop moves on.
            qsizetype end = i + 1;
            while (end < size && in[end] != '\\' && in[end] != '"' && in[end] != ',') {
                ++end;
            }
            appendUtf8(out, in.sliced(i, end - i));
            i = end;
        }
    }
    if (!cutOff && !quoted) {
        chopTrailingBlanks(out.text, chopLimit);
    }
    // The item after the last comma has no comma of its own to end it. "a," therefore gives "a"
    // and an empty string.
    if (out.isList) {
        out.list.append(out.text);
    }
    // The bytes are checked rather than the text: the decoder may still hold an unfinished
    // character that never reached the text, and a U+FFFD really stored in the file is no damage.
    out.lossy = !QByteArrayView(out.raw).isValidUtf8();
    return out;
}

/// The bytes of text that holds only Latin-1 characters, as QSettings keeps data.
std::optional<QByteArray> latin1(QStringView text) {
    for (const QChar c : text) {
        // toLatin1 would put a substitute in place of such a character, so the value is refused
        // before its data can change unnoticed.
        if (c.unicode() > 0xFF) {
            return std::nullopt;
        }
    }
    return text.toLatin1();
}

/// Serialised values are decoded only for the plain types a setting can have: a list or a map
/// of another program's could nest without end.
bool isPlainType(quint32 id) {
    switch (id) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        return true;
    default:
        return false;
    }
}

QVariant deserialised(QStringView inner, QDataStream::Version version) {
    const std::optional<QByteArray> bytes = latin1(inner);
    // A serialised QVariant begins with a four-byte type number, so fewer bytes cannot hold one.
    if (!bytes || bytes->size() < 4) {
        return QVariant::fromValue(UnreadableValue{});
    }
    // The type is read through a stream of its own, so the second stream still starts at the type
    // number, which QVariant's operator reads itself.
    QDataStream peek(*bytes);
    peek.setVersion(version);
    quint32 type = 0;
    peek >> type;
    if (!isPlainType(type)) {
        return QVariant::fromValue(UnreadableValue{});
    }
    QDataStream stream(*bytes);
    stream.setVersion(version);
    QVariant result;
    stream >> result;
    // Data that ends too early shows in the stream's status, not in an exception, so the result
    // cannot be used before this check.
    if (stream.status() != QDataStream::Ok || !result.isValid()) {
        return QVariant::fromValue(UnreadableValue{});
    }
    return result;
}

// A known prefix counts only with a closing ")". Without one, or with an unknown name such as
// "@Foo(1)", the text is returned as it stands.
QVariant fromText(const QString& text) {
    if (text.startsWith(u'@') && text.endsWith(u')')) {
        if (text.startsWith(byteArrayPrefix)) {
            // The number cut off is the length of the prefix, here and in the branches below, and
            // chopped(1) takes the closing parenthesis. "@ByteArray(ab)" leaves "ab".
            const auto bytes = latin1(QStringView(text).sliced(11).chopped(1));
            return bytes ? QVariant(*bytes) : QVariant::fromValue(UnreadableValue{});
        }
        if (text.startsWith(stringPrefix)) {
            return QStringView(text).sliced(8).chopped(1).toString();
        }
        if (text.startsWith(variantPrefix)) {
            return deserialised(QStringView(text).sliced(9).chopped(1), QDataStream::Qt_4_0);
        }
        if (text.startsWith(dateTimePrefix)) {
            return deserialised(QStringView(text).sliced(10).chopped(1), QDataStream::Qt_5_6);
        }
        if (text == u"@Invalid()") {
            return {};
        }
        if (text.startsWith(u"@Rect(") || text.startsWith(u"@Size(") ||
            text.startsWith(u"@Point(")) {
            return QVariant::fromValue(UnreadableValue{});
        }
    }
    // Escaped text that ends in ")" gets here too, because its second "@" keeps it from matching a
    // prefix above.
    if (text.startsWith(u"@@")) {
        return text.sliced(1);
    }
    return text;
}

} // namespace

QByteArray valueText(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QStringList) {
        const QStringList items = value.toStringList();
        // An empty list shares its text with an invalid value and reads back as an invalid
        // QVariant.
        if (items.isEmpty()) {
            return "@Invalid()";
        }
        QByteArray out;
        for (const QString& item : items) {
            if (!out.isEmpty()) {
                out += ", ";
            }
            // Items are escaped one by one, so a comma within an item is inside that item's own
            // quotes: "a,b" and "c" become `"a,b", c`. A list of one item has no separating comma
            // and reads back as a single value.
            out += escaped(item.startsWith(u'@') ? u'@' + item : item);
        }
        return out;
    }
    return escaped(plainText(value));
}

QVariant value(QByteArrayView text) {
    const Unescaped read = unescaped(text);
    // This comes before the list check, so one broken item makes the whole value unreadable.
    if (read.lossy) {
        return QVariant::fromValue(UnreadableValue{});
    }
    if (!read.isList) {
        return fromText(read.text);
    }
    // One item with a single "@" makes the whole list a QVariantList, since fromText may return
    // something other than a string for it. "a, @ByteArray(x)" gives the string "a" and the data
    // "x".
    const bool typed = std::any_of(read.list.begin(), read.list.end(), [](const QString& item) {
        return item.startsWith(u'@') && !item.startsWith(u"@@");
    });
    if (typed) {
        QVariantList items;
        for (const QString& item : read.list) {
            items.append(fromText(item));
        }
        return items;
    }
    QStringList items;
    for (const QString& item : read.list) {
        items.append(item.startsWith(u"@@") ? item.sliced(1) : item);
    }
    return items;
}

QByteArray keyText(const QString& key) {
    QByteArray out;
    for (const QChar c : key) {
        const char16_t code = c.unicode();
        // A backslash in the key itself falls through to "%5C", so it cannot be confused with a
        // group separator. "a b/c" becomes "a%20b\c".
        if (code == '/') {
            out += '\\';
        } else if ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') ||
                   (code >= '0' && code <= '9') || code == '_' || code == '-' || code == '.') {
            out += static_cast<char>(code);
        } else if (code <= 0xFF) {
            // Padding gives a fixed width, two digits here and four after "%U", so key knows where
            // an escape ends: a tab is "%09" even when a digit follows.
            out += '%' + QByteArray::number(code, 16).toUpper().rightJustified(2, '0');
        } else {
            out += "%U" + QByteArray::number(code, 16).toUpper().rightJustified(4, '0');
        }
    }
    return out;
}

QString key(QByteArrayView text) {
    const QString decoded = QString::fromUtf8(text);
    QString out;
    out.reserve(decoded.size());
    qsizetype i = 0;
    while (i < decoded.size()) {
        const QChar c = decoded.at(i);
        if (c == u'\\') {
            out += u'/';
            ++i;
            continue;
        }
        // A "%" at the very end has nothing to decode and stands for itself.
        if (c != u'%' || i + 1 >= decoded.size()) {
            out += c;
            ++i;
            continue;
        }
        const bool wide = decoded.at(i + 1) == u'U';
        const qsizetype first = i + (wide ? 2 : 1);
        const qsizetype digits = wide ? 4 : 2;
        bool ok = false;
        const ushort code =
            first + digits <= decoded.size() ? decoded.sliced(first, digits).toUShort(&ok, 16) : 0;
        // With too few digits, or digits that are not hex, the "%" is kept and reading goes on
        // right after it, so "%zz" stays "%zz".
        if (!ok) {
            out += u'%';
            ++i;
            continue;
        }
        out += QChar(code);
        i = first + digits;
    }
    return out;
}

} // namespace lullwick::IniText
