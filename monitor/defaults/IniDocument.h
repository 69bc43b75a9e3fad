// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace lullwick {

/// The bytes of a settings file in QSettings' INI form, with the lines found in them the way
/// QSettings finds them. Changing a key touches only the bytes of that key's line, so comments,
/// lines QSettings cannot read and values nobody wrote keep every byte.
class IniDocument {
public:
    explicit IniDocument(QByteArray bytes = {});

    const QByteArray& bytes() const { return bytes_; }

    /// False when the bytes hold a NUL byte, or hold something that is not a setting and
    /// nothing that is: then they are not a settings file at all.
    bool isSettingsText() const;

    /// The text after "=" on the line QSettings reads for a key of the General section (the
    /// last one when the key is repeated); none when there is no such line.
    std::optional<QByteArray> valueText(const QString& key) const;

    /// The keys of the General section, each once, in the order of their first line.
    std::vector<QString> keys() const;

    /// Puts `valueText` after the "=" of the key's line, or adds a line for the key. False,
    /// with nothing changed, when no place was found that leaves every other line as it reads.
    bool set(const QString& key, const QByteArray& valueText);
    /// Takes out every line of the key, so that no earlier one reads in its place.
    bool remove(const QString& key);

private:
    struct Line {
        qsizetype start = 0;
        qsizetype end = 0;
        /// Where the "=" is; -1 for a line without one.
        qsizetype equals = -1;
        bool isHeader = false;
        /// In the General section, where the keys without a group are.
        bool isGeneral = true;
        QString key;
    };
    struct Entry {
        bool isGeneral;
        QString key;
        QByteArray value;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    void parse();
    /// The lines with an "=" as they read, except those of `key` in the General section.
    std::vector<Entry> entriesExcept(const QString& key) const;
    /// Takes `bytes` when `key` reads there as `valueText` and every other line as it reads now.
    bool adopt(QByteArray bytes, const QString& key, const std::optional<QByteArray>& valueText);
    /// The index after the end of the physical line on which `position` lies.
    qsizetype afterLineEnd(qsizetype position) const;

    QByteArray bytes_;
    /// Past a UTF-8 byte order mark, where the lines begin.
    qsizetype bodyStart_ = 0;
    std::vector<Line> lines_;
};

} // namespace lullwick
