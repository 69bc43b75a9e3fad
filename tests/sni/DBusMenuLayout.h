// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusArgument>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace lullwick::test {

/// One entry of a com.canonical.dbusmenu layout, `(ia{sv}av)`, with its children.
struct DBusMenuLayout {
    int id = 0;
    QVariantMap properties;
    QList<DBusMenuLayout> children;

    /// The label as shown, without the mnemonic marks.
    QString label() const;
    /// The first entry below this one whose label is `text`; null when none is.
    const DBusMenuLayout* find(const QString& text) const;
    /// The labels of the direct children, "-" for a separator.
    QStringList labels() const;

    static DBusMenuLayout read(const QDBusArgument& argument);
};

} // namespace lullwick::test
