// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/system/DesktopExec.h"

namespace lullwick::DesktopExec {

namespace {

// Turns argument lists into `Exec` values and back. Writing goes through three layers in order:
// each argument is quoted, its percent signs are doubled, and the string escapes are put over the
// joined line. Reading peels them off in reverse: `split` undoes the escapes and then the quoting,
// and its two callers deal with the percent codes last. A change to one layer needs the matching
// change on the other side, or `decode` no longer returns what `encode` was given.
bool needsQuoting(const QString& argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // Unquoted, an empty argument would vanish between two spaces; written as "" it survives,
    // because `split` starts an argument at the opening quote.
    if (argument.isEmpty()) {
        return true;
    }
    for (QChar c : argument) {
        if (reserved.contains(c)) {
            return true;
        }
    }
    return false;
}

QString quoted(const QString& argument) {
    if (!needsQuoting(argument)) {
        return argument;
    }
    QString out = QStringLiteral("\"");
    for (QChar c : argument) {
        // These four keep a special meaning inside double quotes, so each gets a backslash: a$b
        // becomes "a\$b". The other reserved characters need only the quotes.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
            out += u'\\';
        }
        out += c;
    }
    out += u'"';
    return out;
}

// The file format's string escapes are applied after the quoting, so a backslash inside a
// quoted argument ends up as four.
QString escapedString(const QString& text) {
    QString out;
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Undoes `escapedString` and also reads \s as a space, which `escapedString` never writes. An
// unknown escape loses its backslash; a lone backslash at the end is kept.
QString unescapedString(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar next = text[++i];
        switch (next.unicode()) {
        case u's':
            out += u' ';
            break;
        case u'n':
            out += u'\n';
            break;
        case u't':
            out += u'\t';
            break;
        case u'r':
            out += u'\r';
            break;
        default:
            out += next;
        }
    }
    return out;
}

} // namespace

// The list {"/opt/a b", "50%"} becomes "/opt/a b" 50%%, with quotes around the first argument
// only. Doubling the percent signs after quoting is harmless, as a percent sign neither needs
// quotes nor a backslash.
QString encode(const QStringList& arguments) {
    QStringList parts;
    for (const QString& argument : arguments) {
        QString part = quoted(argument);
        part.replace(u'%', QStringLiteral("%%"));
        parts << part;
    }
    return escapedString(parts.join(u' '));
}

namespace {

// The arguments as quoted, with their field codes still in them; empty when the quoting is
// broken.
QStringList split(const QString& value) {
    const QString text = unescapedString(value);
    QStringList arguments;
    QString current;
    // Kept apart from `current` being empty, so that "" yields an empty argument while a run of
    // spaces yields none.
    bool inArgument = false;
    bool inQuotes = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            // Inside quotes a backslash makes whatever follows literal, a quote included. Outside
            // quotes it is an ordinary character.
            if (c == u'\\' && i + 1 < text.size()) {
                current += text[++i];
            } else if (c == u'"') {
                inQuotes = false;
            } else {
                current += c;
            }
        } else if (c == u'"') {
            inQuotes = true;
            inArgument = true;
        } else if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inArgument) {
                arguments << current;
                current.clear();
                inArgument = false;
            }
        } else {
            current += c;
            inArgument = true;
        }
    }
    // An unclosed quote discards the arguments already found too, so callers never act on half a
    // line.
    if (inQuotes) {
        return {};
    }
    if (inArgument) {
        arguments << current;
    }
    return arguments;
}

} // namespace

QStringList decode(const QString& value) {
    QStringList arguments = split(value);
    for (QString& argument : arguments) {
        argument.replace(QStringLiteral("%%"), QStringLiteral("%"));
    }
    return arguments;
}

QStringList launchArguments(const QString& value, const QString& name, const QString& icon,
                            const QString& path) {
    QStringList arguments;
    for (const QString& raw : split(value)) {
        // Only an argument that is exactly %i becomes the two arguments "--icon" and the icon.
        // Inside a longer argument, %i reaches the default case below and invalidates the line.
        if (raw == u"%i") {
            if (!icon.isEmpty()) {
                arguments << QStringLiteral("--icon") << icon;
            }
            continue;
        }
        QString argument;
        // Tells a dropped argument from one that is really empty: %U alone vanishes, while
        // --file=%f stays as --file= and a quoted "" stays empty. %c counts as content even when
        // the name is empty.
        bool onlyFileCodes = true;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] != u'%') {
                argument += raw[i];
                onlyFileCodes = false;
                continue;
            }
            // A percent sign with no code after it is as invalid as an unknown code.
            if (i + 1 == raw.size()) {
                return {};
            }
            const QChar code = raw[++i];
            switch (code.unicode()) {
            case u'%':
                argument += u'%';
                onlyFileCodes = false;
                break;
            // Files and URLs: none are opened, and the deprecated codes expand to nothing.
            case u'f':
            case u'F':
            case u'u':
            case u'U':
            case u'd':
            case u'D':
            case u'n':
            case u'N':
            case u'v':
            case u'm':
                break;
            case u'c':
                // Name and path are inserted after splitting, so spaces or percent signs in them
                // are neither split nor expanded.
                argument += name;
                onlyFileCodes = false;
                break;
            case u'k':
                argument += path;
                onlyFileCodes = false;
                break;
            default:
                // An unknown field code makes the whole line invalid.
                return {};
            }
        }
        // An argument that held only file codes stands for no argument at all.
        if (!(onlyFileCodes && !raw.isEmpty() && argument.isEmpty())) {
            arguments << argument;
        }
    }
    return arguments;
}

} // namespace lullwick::DesktopExec
