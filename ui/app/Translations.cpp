// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace lullwick::Translations {

namespace {

// Loads `prefix` + `language` from the first folder that has it; QTranslator tries "de_AT"
// then "de" by itself. Gives the language of the file found, empty when none was.
QString installFrom(const QString& prefix, const QString& language, const QStringList& folders) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    QString name = language;
    name.replace(u'-', u'_');
    for (const QString& folder : folders) {
        if (translator->load(prefix + name, folder)) {
            QCoreApplication::installTranslator(translator);
            return QFileInfo(translator->filePath()).completeBaseName().mid(prefix.size());
        }
    }
    delete translator;
    return {};
}

} // namespace

QStringList folders() {
    const QDir program(QCoreApplication::applicationDirPath());
    return {program.absoluteFilePath(QStringLiteral("../share/lullwick/translations")),
            program.absoluteFilePath(QStringLiteral("../translations"))};
}

QString install(const QLocale& locale, const QStringList& searched) {
    for (const QString& language : locale.uiLanguages()) {
        if (language == QStringLiteral("C") || language.startsWith(QStringLiteral("en"))) {
            return {};
        }
        const QString found = installFrom(QStringLiteral("lullwick_"), language, searched);
        if (!found.isEmpty()) {
            // Qt's own texts (Cancel, OK, the file dialog) in the same language.
            installFrom(QStringLiteral("qtbase_"), found,
                        {QLibraryInfo::path(QLibraryInfo::TranslationsPath)});
            return found;
        }
    }
    return {};
}

} // namespace lullwick::Translations
