// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace lullwick {

/// A value that is stored but cannot be read back faithfully: a serialised value that does not
/// decode, text that is not UTF-8, data with characters no byte can hold. Callers see it as a
/// value of a type they do not know, so a typed reading reports it as of the wrong type.
struct UnreadableValue {
    friend bool operator==(const UnreadableValue&, const UnreadableValue&) { return true; }
};

/// The text of keys and values in the INI form of QSettings' native format, written byte for
/// byte as QSettings writes it and read as QSettings reads it, except that a value QSettings
/// would read lossily or not at all reads as an UnreadableValue instead of a changed or an
/// absent value.
namespace IniText {

/// The text after "key=" for a value: data, a date, a Boolean, text, a number, or any other
/// type QSettings can write.
QByteArray valueText(const QVariant& value);

/// The value that the text after "=" on a line stands for. Lists come back as QStringList or
/// QVariantList, "@Invalid()" as an invalid QVariant.
QVariant value(QByteArrayView text);

/// The text of a key before "=": letters, digits and "_-." as they are, "/" as "\", anything
/// else as "%XX" or "%UXXXX".
QByteArray keyText(const QString& key);

/// The key a line's key text stands for ("%XX" and "%UXXXX" escapes, "\" for "/").
QString key(QByteArrayView text);

} // namespace IniText

} // namespace lullwick

Q_DECLARE_METATYPE(lullwick::UnreadableValue)
