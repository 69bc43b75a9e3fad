// SPDX-License-Identifier: GPL-3.0-or-later
#include "DBusMenuLayout.h"

#include <QDBusVariant>

namespace lullwick::test {

// Turns a dbusmenu layout reply into a tree of plain values that tests can search. read() builds
// the tree by calling itself for each child, and labels() and find() then compare or list texts as
// label() cleans them. Nothing here goes back to the bus, so a layout is a snapshot and must be
// read again to see a change.
QString DBusMenuLayout::label() const {
    QString text = properties.value(QStringLiteral("label")).toString();
    // dbusmenu marks a mnemonic with "_" and writes a plain one as "__".
    text.replace(QStringLiteral("__"), QStringLiteral("\x01"));
    // The doubled marks are parked as \x01 so that this removal spares them: "_A__b" becomes
    // "_A\x01b", then "A\x01b", and last "A_b".
    text.remove(u'_');
    text.replace(QStringLiteral("\x01"), QStringLiteral("_"));
    return text;
}

// Searches depth first, so a match inside one child's submenu wins over a later sibling. The
// pointer leads into this tree and dangles once the layout is reassigned.
const DBusMenuLayout* DBusMenuLayout::find(const QString& text) const {
    for (const DBusMenuLayout& child : children) {
        if (child.label() == text) {
            return &child;
        }
        if (const DBusMenuLayout* below = child.find(text)) {
            return below;
        }
    }
    return nullptr;
}

QStringList DBusMenuLayout::labels() const {
    QStringList result;
    for (const DBusMenuLayout& child : children) {
        if (child.properties.value(QStringLiteral("visible"), true).toBool()) {
            result.push_back(child.properties.value(QStringLiteral("type")).toString() ==
                                     QStringLiteral("separator")
                                 ? QStringLiteral("-")
                                 : child.label());
        }
    }
    return result;
}

DBusMenuLayout DBusMenuLayout::read(const QDBusArgument& argument) {
    DBusMenuLayout layout;
    argument.beginStructure();
    argument >> layout.id >> layout.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        // A child comes wrapped in a variant that holds its own structure, so it is unpacked
        // before the recursion.
        layout.children.push_back(read(child.variant().value<QDBusArgument>()));
    }
    argument.endArray();
    argument.endStructure();
    return layout;
}

} // namespace lullwick::test
