// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace lullwick {

/// The `Exec` key of desktop entries: its quoting of arguments and the string escapes of the
/// file format on top of it.
namespace DesktopExec {

/// The value to write after "Exec=" so that the program is started with exactly `arguments`
/// (the program first), whatever characters they hold.
QString encode(const QStringList& arguments);

/// The arguments of an `Exec` value as written in the file; empty when the quoting is broken.
/// Field codes other than "%%" are left as they stand.
QStringList decode(const QString& value);

/// The program and arguments that start an app from its `Exec` value with no files: file and
/// URL field codes dropped, %i, %c and %k expanded from the entry's icon, name and path. Empty
/// when the quoting is broken or the value holds an unknown field code.
QStringList launchArguments(const QString& value, const QString& name, const QString& icon,
                            const QString& path);

} // namespace DesktopExec

} // namespace lullwick
