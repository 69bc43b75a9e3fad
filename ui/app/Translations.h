// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

/// The catalogues of Lullwick's texts and Qt's own, for the user's language.
namespace lullwick::Translations {

/// Where Lullwick's catalogues are looked for: share/lullwick/translations beside the
/// installed program, then the build tree's translations folder.
QStringList folders();

/// Installs into the running application Lullwick's catalogue and Qt's own (qtbase) for the
/// first of `locale`'s languages that has one, up to the first English one: English is built
/// in. Returns the language installed, empty when none was.
QString install(const QLocale& locale = QLocale(),
                const QStringList& searched = Translations::folders());

} // namespace lullwick::Translations
