// SPDX-License-Identifier: GPL-3.0-or-later
#include "IniDocument.h"

#include "IniText.h"

#include <algorithm>

namespace lullwick {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Only these bytes can change the state of a scan; scanLine steps over all others without looking
// further.
bool isSpecial(char c) {
    return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\';
}

struct Scan {
    qsizetype start;
    qsizetype end;
    qsizetype equals;
};

/// One line from `position` on, as QSettings reads it: leading blanks and ";" comments are
/// skipped, quotes and backslashes carry a line on past a line end, and an unquoted ";" ends it.
std::optional<Scan> scanLine(const QByteArray& data, qsizetype& position) {
    const qsizetype size = data.size();
    qsizetype start = position;
    while (start < size && isSpace(data[start])) {
        ++start;
    }
    qsizetype equals = -1;
    bool inQuotes = false;
    qsizetype i = start;
    while (i < size) {
        const char c = data[i];
        if (!isSpecial(c)) {
            ++i;
            continue;
        }
        ++i;
        if (c == '=') {
            // Only the first unquoted "=" splits the line, so "a=b=c" has the key "a" and the text
            // "b=c".
            if (!inQuotes && equals == -1) {
                equals = i - 1;
            }
        } else if (c == '\n' || c == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                // The terminator is left unread: the next scan skips it as a leading blank, and a
                // ";" that ends a line is met again as the start of a comment.
                --i;
                break;
            }
        } else if (c == '\\') {
            // The byte after a backslash is consumed here, so an escaped quote does not toggle
            // inQuotes and an escaped line end does not end the line. CR LF, or LF CR, counts as
            // one line end. "a=1\" followed by a line "b=2" is therefore one line with the key
            // "a".
            if (i < size) {
                const char next = data[i++];
                if (i < size &&
                    ((next == '\n' && data[i] == '\r') || (next == '\r' && data[i] == '\n'))) {
                    ++i;
                }
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (i == start + 1) {
            // A comment: the line starts after it.
            while (i < size && data[i] != '\n' && data[i] != '\r') {
                ++i;
            }
            while (i < size && isSpace(data[i])) {
                ++i;
            }
            start = i;
        } else if (!inQuotes) {
            --i;
            break;
        }
    }
    position = i;
    // Nothing but blanks and comments was left, which ends the loop in parse.
    if (i <= start) {
        return std::nullopt;
    }
    return Scan{start, i, equals};
}

} // namespace

IniDocument::IniDocument(QByteArray bytes) : bytes_(std::move(bytes)) {
    parse();
}

// Rebuilds lines_ from bytes_. The offsets in lines_ index bytes_, so the two must be replaced
// together; adopt does that by moving in a whole document.
void IniDocument::parse() {
    lines_.clear();
    bodyStart_ = bytes_.startsWith("\xef\xbb\xbf") ? 3 : 0;
    qsizetype position = 0;
    // Lines before the first header belong to the General section, and a later [General] header
    // returns to it.
    bool isGeneral = true;
    while (std::optional<Scan> scan = scanLine(bytes_, position)) {
        Line line;
        line.start = scan->start;
        line.end = scan->end;
        line.equals = scan->equals;
        // QSettings looks for the first section past a byte order mark but reads the lines
        // before it with the mark as part of them.
        if (scan->start == 0 && bodyStart_ == 3) {
            // Only scan->start moves past the mark, for the header test below; line.start stays 0
            // and still covers the mark.
            qsizetype first = 3;
            while (first < scan->end && (bytes_[first] == ' ' || bytes_[first] == '\t')) {
                ++first;
            }
            if (first < scan->end && bytes_[first] == '[') {
                scan->start = first;
            }
        }
        if (bytes_[scan->start] == '[') {
            const qsizetype close = bytes_.indexOf(']', scan->start);
            // A header without "]" on its own line takes the rest of the line as its name, so a
            // bracket further down the file is not used.
            const qsizetype nameEnd = close >= 0 && close < scan->end ? close : scan->end;
            const QByteArray name =
                bytes_.sliced(scan->start + 1, nameEnd - scan->start - 1).trimmed();
            isGeneral = name.compare("general", Qt::CaseInsensitive) == 0;
            line.isHeader = true;
            line.isGeneral = isGeneral;
        } else {
            line.isGeneral = isGeneral;
            if (scan->equals >= 0) {
                line.key =
                    IniText::key(bytes_.sliced(scan->start, scan->equals - scan->start).trimmed());
            }
        }
        lines_.push_back(std::move(line));
    }
}

bool IniDocument::isSettingsText() const {
    if (bytes_.contains('\0')) {
        return false;
    }
    // One header or one "=" is enough. An empty file, or one with only comments, has no lines and
    // passes too, so a first write can fill it.
    const bool anySetting = std::any_of(lines_.begin(), lines_.end(), [](const Line& line) {
        return line.isHeader || line.equals >= 0;
    });
    return anySetting || lines_.empty();
}

std::optional<QByteArray> IniDocument::valueText(const QString& key) const {
    // Searched from the end because the last of several equal keys is the one that counts. The
    // text comes back raw, with its blanks, quotes and escapes, for IniText to decode.
    for (auto line = lines_.rbegin(); line != lines_.rend(); ++line) {
        if (!line->isHeader && line->equals >= 0 && line->isGeneral && line->key == key) {
            return bytes_.sliced(line->equals + 1, line->end - line->equals - 1);
        }
    }
    return std::nullopt;
}

std::vector<QString> IniDocument::keys() const {
    std::vector<QString> found;
    for (const Line& line : lines_) {
        if (!line.isHeader && line.equals >= 0 && line.isGeneral &&
            std::find(found.begin(), found.end(), line.key) == found.end()) {
            found.push_back(line.key);
        }
    }
    return found;
}

// Keeps repeats and file order, so comparing two results also notices a line that was moved or
// swallowed by its neighbour. The same key in another section is kept.
std::vector<IniDocument::Entry> IniDocument::entriesExcept(const QString& key) const {
    std::vector<Entry> entries;
    for (const Line& line : lines_) {
        if (line.isHeader || line.equals < 0 || (line.isGeneral && line.key == key)) {
            continue;
        }
        entries.push_back(
            {line.isGeneral, line.key, bytes_.sliced(line.equals + 1, line.end - line.equals - 1)});
    }
    return entries;
}

// Parses the candidate bytes in a separate document and takes them only if the result reads as
// intended; otherwise this document is unchanged. Setting "a" to the raw text "1;2" fails here,
// because the line reads back as "1".
bool IniDocument::adopt(QByteArray bytes, const QString& key,
                        const std::optional<QByteArray>& valueText) {
    IniDocument changed(std::move(bytes));
    if (changed.valueText(key) != valueText || changed.entriesExcept(key) != entriesExcept(key)) {
        return false;
    }
    *this = std::move(changed);
    return true;
}

qsizetype IniDocument::afterLineEnd(qsizetype position) const {
    const qsizetype newline = bytes_.indexOf('\n', position);
    return newline < 0 ? bytes_.size() : newline + 1;
}

// Tries places in order of preference and lets adopt judge each. A key that already has a line is
// only changed there, with no second try elsewhere.
bool IniDocument::set(const QString& key, const QByteArray& valueText) {
    const Line* last = nullptr;
    const Line* lastGeneral = nullptr;
    for (const Line& line : lines_) {
        if (!line.isGeneral) {
            continue;
        }
        lastGeneral = &line;
        if (!line.isHeader && line.equals >= 0 && line.key == key) {
            last = &line;
        }
    }
    if (last != nullptr) {
        QByteArray bytes = bytes_;
        // Stops at the scanned end, so a comment after the value stays on the line.
        bytes.replace(last->equals + 1, last->end - last->equals - 1, valueText);
        return adopt(std::move(bytes), key, valueText);
    }
    const QByteArray line = IniText::keyText(key) + '=' + valueText + '\n';
    // Beside the other keys of the section when that leaves the file reading as before, for
    // example not after a line that a trailing backslash carries on.
    if (lastGeneral != nullptr) {
        // Counting from the end of the last General line, not its start, passes values that run
        // over several physical lines, as well as a comment behind the value. A bare [General]
        // header counts as such a line.
        const qsizetype at = afterLineEnd(lastGeneral->end);
        QByteArray bytes = bytes_;
        // A file that ends without a newline needs one first: "a=1" with "b" set to 2 becomes
        // "a=1", "b=2" on two lines. If the file ends in "a=1\", the backslash would swallow the
        // new line, adopt refuses, and the start of the file is tried.
        bytes.insert(at, at > 0 && bytes[at - 1] != '\n' ? '\n' + line : line);
        if (adopt(bytes, key, valueText)) {
            return true;
        }
    } else if (std::all_of(lines_.begin(), lines_.end(),
                           [](const Line& l) { return !l.isHeader && l.equals < 0; })) {
        QByteArray bytes = bytes_;
        if (!bytes.isEmpty() && !bytes.endsWith('\n')) {
            bytes += '\n';
        }
        // Reached for a file that is empty or holds only comments. One that has only other
        // sections, such as "[Win]", gets the key above its first header instead.
        bytes += "[General]\n" + line;
        if (adopt(bytes, key, valueText)) {
            return true;
        }
    }
    // The start of the file always belongs to the General section, and a line there ends
    // before anything that follows it begins; a byte order mark stays first when that leaves
    // the line after it reading as before.
    for (const qsizetype at : {bodyStart_, qsizetype{0}}) {
        QByteArray bytes = bytes_;
        bytes.insert(at, line);
        if (adopt(std::move(bytes), key, valueText)) {
            return true;
        }
    }
    return false;
}

bool IniDocument::remove(const QString& key) {
    QByteArray bytes = bytes_;
    // Working backwards keeps the offsets of the earlier lines valid while the copy shrinks.
    for (auto line = lines_.rbegin(); line != lines_.rend(); ++line) {
        if (line->isHeader || line->equals < 0 || !line->isGeneral || line->key != key) {
            continue;
        }
        // The line end goes with the line, but if a comment follows the value, the comment and its
        // line end stay.
        qsizetype end = line->end;
        if (end < bytes.size() && bytes[end] == '\r') {
            ++end;
        }
        if (end < bytes.size() && bytes[end] == '\n') {
            ++end;
        }
        bytes.remove(line->start, end - line->start);
    }
    // Removing a key that has no line leaves the bytes as they are and succeeds.
    return adopt(std::move(bytes), key, std::nullopt);
}

} // namespace lullwick
