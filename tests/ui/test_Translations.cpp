// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppFixture.h"
#include "monitor/defaults/QSettingsDefaultsStore.h"
#include "monitor/engine/AppMonitor.h"
#include "monitor/engine/Preferences.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <core/AppRuleStoredForm.h>
#include <core/OtherAppsRuleStoredForm.h>
#include <ui/app/Translations.h>
#include <ui/apps/RulesText.h>
#include <ui/log/LogText.h>
#include <ui/menu/MenuContent.h>
#include <ui/widgets/ByteCountText.h>

using namespace lullwick;

using Text = std::function<QString()>;
// The table in germanTextsAreTranslated_data holds functions, not strings, because each text has
// to be made twice: once in English and again after the catalogue is installed. QTest stores table
// cells by their meta type, so the function type is declared as one here.
Q_DECLARE_METATYPE(Text)

namespace {

// The build has to define the macro as a quoted string, since QStringLiteral takes only a literal.
// This is the one folder the tests let install search.
const QString folder = QStringLiteral(LULLWICK_TRANSLATIONS_DIR);

// The Hide rules come first, then the Never rules, each with its own id. For example, rules(1, 2)
// gives app.0 with Hide, then app.1 and app.2 with Never.
std::vector<AppRule> rules(int hide, int never) {
    std::vector<AppRule> made;
    for (int i = 0; i < hide + never; ++i) {
        made.push_back(AppRule("app." + std::to_string(i), "App " + std::to_string(i),
                               i < hide ? AppRule::Action::hide : AppRule::Action::never, 10));
    }
    return made;
}

// Each call starts an app of its own and drops it on return, so the line is worded anew with
// whatever translators are installed at that moment and no rules carry over to the next call.
QString status(int hide, OtherAppsRule::Mode mode) {
    AppFixture f;
    // Both settings go into the store in their stored form before f.start(), so the app comes up
    // with them instead of having them changed while it runs.
    f.defaults.seed(
        QStringLiteral("rules"),
        QByteArray::fromStdString(StoredForm<std::vector<AppRule>>::encode(rules(hide, 0))));
    f.defaults.seed(
        QStringLiteral("otherApps"),
        QByteArray::fromStdString(StoredForm<OtherAppsRule>::encode(OtherAppsRule(mode, 5))));
    f.start();
    return MenuContent::statusLine(f.app->preferences(), f.app->monitor().now());
}

// Only the action and the outcome vary. The fixed 30 is the source of the "30 min" in the expected
// log texts.
RizuLogEntry entry(AppRule::Action action, RizuOutcome outcome) {
    return RizuLogEntry(Uuid(), Instant::fromUnixSeconds(1'750'000'000), "org.example.App",
                        "Example", action, 30, outcome, std::nullopt);
}

// Translators are found as children of the application object, so one with another parent would
// stay installed. findChildren returns a list of its own, which deleting a child does not disturb.
void removeTranslators() {
    for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

} // namespace

// The tests share one piece of state, the translators installed on the application object, and
// each test has to begin with none.
class TranslationsTest : public QObject {
    Q_OBJECT
private slots:
    // QTest calls this after every test function and every data row. Without it the German left by
    // one row would make the next row's English comparison fail.
    void cleanup() { removeTranslators(); }

    void englishNeedsNoCatalogue() {
        // An empty name from install means that no catalogue was put in place.
        QCOMPARE(Translations::install(QLocale(QLocale::English, QLocale::UnitedStates), {folder}),
                 QString());
        QCOMPARE(Translations::install(QLocale::c(), {folder}), QString());
        // The singular "1 app" has to come out right even with no catalogue installed.
        QCOMPARE(status(1, OtherAppsRule::Mode::leaveAlone), QStringLiteral("Tidying 1 app"));
    }

    void germanTextsAreTranslated_data() {
        QTest::addColumn<Text>("text");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("german");
        using Mode = OtherAppsRule::Mode;
        // Taking a Text parameter turns each lambda into the column's exact type; a bare lambda
        // passed to << would not match the column. The literals go through fromUtf8 because the
        // German ones hold umlauts.
        const auto row = [](const char* name, Text text, const char* english, const char* german) {
            QTest::newRow(name) << text << QString::fromUtf8(english) << QString::fromUtf8(german);
        };
        row(
            "status, one", [] { return status(1, Mode::leaveAlone); }, "Tidying 1 app",
            "Räumt 1 App auf");
        row(
            "status, three", [] { return status(3, Mode::leaveAlone); }, "Tidying 3 apps",
            "Räumt 3 Apps auf");
        row(
            "status, preview", [] { return status(2, Mode::preview); },
            "Tidying 2 · previewing others", "Räumt 2 auf · Vorschau für andere");
        // With no Hide rule, the only count in the sentence is the one Never rule.
        row(
            "explanation, one never",
            [] {
                return RulesText::otherAppsExplanation(OtherAppsRule(Mode::leaveAlone, 5),
                                                       rules(0, 1));
            },
            "Only apps above set to Hide or Quit are tidied. 1 app set to Never has no effect "
            "until you choose Preview, Hide or Quit.",
            "Nur Apps oben mit Ausblenden oder Beenden werden aufgeräumt. 1 App mit Nie hat "
            "keine Wirkung, bis Sie Vorschau, Ausblenden oder Beenden wählen.");
        // The sentence carries two counts, each with its own plural: rules(1, 2) must give "2
        // Apps" for Never and "1 App" for Hide in the same text.
        row(
            "explanation, counts",
            [] {
                return RulesText::otherAppsExplanation(OtherAppsRule(Mode::hide, 5), rules(1, 2));
            },
            "Other apps are hidden. 2 apps set to Never are left out; 1 app with Hide or Quit "
            "follows its own rule.",
            "Andere Apps werden ausgeblendet. 2 Apps mit Nie sind ausgenommen; 1 App mit "
            "Ausblenden oder Beenden folgt ihrer eigenen Regel.");
        // The 12 minutes come from the rule for other apps; the app's own 3 do not show in the
        // caption.
        row(
            "caption",
            [] {
                return RulesText::ruleCaption(AppRule("a", "A", AppRule::Action::quit, 3),
                                              OtherAppsRule(Mode::hide, 12));
            },
            "Own rule, instead of hidden after 12 min",
            "Eigene Regel, statt Ausblenden nach 12 Min.");
        row(
            "verdict",
            [] { return LogText::outcomeText(entry(AppRule::Action::quit, RizuOutcome::quit())); },
            "Quit.", "Beendet.");
        row(
            "still running",
            [] {
                return LogText::outcomeText(
                    entry(AppRule::Action::quit, RizuOutcome::failed(RizuFailure::stillRunning)));
            },
            "Still open 20 seconds later. It is probably asking to save changes, or it ignored "
            "the request. While it asks, Lullwick waits for your answer; otherwise it asks again "
            "after 30 min.",
            "20 Sekunden später noch offen. Vermutlich fragt sie, ob Änderungen gesichert "
            "werden sollen, oder sie hat die Anfrage ignoriert. Solange sie fragt, wartet "
            "Lullwick auf Ihre Antwort; sonst fragt es nach 30 Min. erneut.");
        row(
            "action",
            [] { return LogText::actionText(entry(AppRule::Action::hide, RizuOutcome::hidden())); },
            "· Hide after 30 min unused", "· Ausblenden nach 30 Min. ungenutzt");
        row(
            "freed detail",
            [] {
                return LogText::freedDetail(FreedMemory(2048, 1), QTimeZone::utc(), QLocale::c());
            },
            "By quitting 1 app. An estimate: what each app used just before it quit.",
            "Durch das Beenden von 1 App. Eine Schätzung: was jede App kurz vor dem Beenden "
            "belegte.");
        // Fixed texts whose first German read stiffly, and the menu's switch.
        const auto fixed = [](const char* context, const char* source) {
            // The lookup happens when the function is called, not when the row is built. translate
            // returns the source text if context or source does not match the catalogue exactly,
            // so a wrong context passes the English check and fails the German one.
            return [context, source] { return QCoreApplication::translate(context, source); };
        };
        // The & that marks the shortcut letter is part of the lookup key, and each language puts
        // it before a letter of its own.
        row("switch", fixed("lullwick::MenuContent", "&Tidy Idle Apps"), "&Tidy Idle Apps",
            "&Ungenutzte Apps aufräumen");
        row("leave alone", fixed("lullwick::OtherAppsRow", "Leave Alone"), "Leave Alone",
            "In Ruhe lassen");
        row("already hidden", fixed("RunningText", "Already hidden"), "Already hidden",
            "Bereits ausgeblendet");
        row("add defaults", fixed("lullwick::RulesView", "Add &Defaults"), "Add &Defaults",
            "&Standardregeln hinzufügen");
        // What the engine says while it waits, or of a quit that was refused.
        row("refused", fixed("AppMonitor", "%1 refused to quit"), "%1 refused to quit",
            "%1 hat das Beenden verweigert");
        row("waiting", fixed("AppMonitor", "Waiting for %1 to answer"), "Waiting for %1 to answer",
            "Wartet auf die Antwort von %1");
        row("running a command", fixed("RunningText", "Running a command"), "Running a command",
            "Führt einen Befehl aus");
        row(
            "bytes", [] { return byteCountText(1, QLocale::c()); }, "1 byte", "1 Byte");
        // What the settings store says about its file, shown in the menu and the window.
        row(
            "store problem", [] { return QSettingsDefaultsStore(QStringLiteral("/")).problem(); },
            "/ is a folder, not a settings file. Lullwick keeps its settings in memory until it "
            "quits and leaves the file as it is.",
            "/ ist ein Ordner, keine Einstellungsdatei. Lullwick behält seine Einstellungen bis "
            "zum Beenden im Speicher und lässt die Datei, wie sie ist.");
        // A write that fails: the file was made a folder after the start. The store's own
        // message wraps the settings file's.
        row(
            "failed write",
            [] {
                QTemporaryDir dir;
                const QString path = dir.filePath(QStringLiteral("Lullwick.conf"));
                // The store is made while nothing exists at the path. Were the folder there first,
                // the store would meet it at its start, as in the row above, and not at a write.
                QSettingsDefaultsStore store(path);
                QDir(dir.path()).mkdir(QStringLiteral("Lullwick.conf"));
                store.setBool(QStringLiteral("isEnabled"), true);
                // The temporary path differs on each call, so it is replaced by a fixed word
                // before the comparison.
                return store.problem().replace(QDir::toNativeSeparators(path),
                                               QStringLiteral("FILE"));
            },
            "Settings could not be saved: FILE is a folder, not a settings file.",
            "Die Einstellungen konnten nicht gesichert werden: FILE ist ein Ordner, keine "
            "Einstellungsdatei.");
        // Qt's own buttons follow the same language.
        row(
            "qt's cancel", [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); },
            "Cancel", "Abbrechen");
    }
    void germanTextsAreTranslated() {
        QFETCH(Text, text);
        QFETCH(QString, english);
        QFETCH(QString, german);
        // Checked before install, this shows that the row starts in English, so the German below
        // can only come from the catalogue.
        QCOMPARE(text(), english);
        QCOMPARE(Translations::install(QLocale(QLocale::German, QLocale::Germany), {folder}),
                 QStringLiteral("de"));
        QCOMPARE(text(), german);
    }

    void aRegionalLocaleFindsTheLanguage() {
        // No catalogue is named for Austria: install reports "de", the language alone.
        QCOMPARE(Translations::install(QLocale(QLocale::German, QLocale::Austria), {folder}),
                 QStringLiteral("de"));
        QCOMPARE(QCoreApplication::translate("lullwick::MenuContent", "&Quit Lullwick"),
                 QStringLiteral("Lullwick &beenden"));
    }

    void aLanguageWithoutCatalogueStaysEnglish() {
        QCOMPARE(Translations::install(QLocale(QLocale::Welsh), {folder}), QString());
        QCOMPARE(status(3, OtherAppsRule::Mode::leaveAlone), QStringLiteral("Tidying 3 apps"));
    }

    // Every text the sources mark for translation has its German; a new text left
    // untranslated fails here.
    void theGermanCatalogueIsComplete() {
        const QString lupdate = QStringLiteral(LULLWICK_LUPDATE);
        // Where the tool is absent the test is skipped, so completeness goes unchecked there.
        if (!QFile::exists(lupdate)) {
            QSKIP("lupdate is not installed");
        }
        QTemporaryDir work;
        // lupdate rewrites the catalogue it is given, so it works on a copy and the source tree
        // stays as it is.
        const QString copy = work.filePath(QStringLiteral("lullwick_de.ts"));
        QVERIFY(
            QFile::copy(QStringLiteral(LULLWICK_SOURCE_DIR "/translations/lullwick_de.ts"), copy));
        QProcess run;
        run.setWorkingDirectory(QStringLiteral(LULLWICK_SOURCE_DIR));
        // lupdate merges the marked texts into the copy, adding new ones as unfinished and
        // dropping those no longer in the sources. Only the paths listed here are scanned,
        // relative to the working directory set above; marked texts in another folder need that
        // folder added.
        run.start(lupdate, {"-locations", "none", "-no-obsolete", "-I", ".", "ui",
                            "monitor/engine/AppMonitor.cpp", "monitor/defaults", "-ts", copy});
        // The wait is at most two minutes, and it also returns false if the tool could not be
        // started.
        QVERIFY(run.waitForFinished(120000));
        QCOMPARE(run.exitCode(), 0);
        QFile file(copy);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // A known text, with its & escaped as XML requires, proves that the scan found the
        // sources. Had it found none, the copy would hold no entries and the count of zero below
        // would pass for nothing.
        QVERIFY(text.contains(QStringLiteral("<source>&amp;Quit Lullwick</source>")));
        QCOMPARE(text.count(QStringLiteral("type=\"unfinished\"")), 0);
    }
};

// This creates the application object that the translators are installed on and that
// removeTranslators searches.
QTEST_MAIN(TranslationsTest)
#include "test_Translations.moc"
