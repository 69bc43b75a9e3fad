// SPDX-License-Identifier: GPL-3.0-or-later
// Writes realistic settings for the screenshots: rules of every kind, a rule for other apps and
// a log with every outcome that survives a start (a pending check becomes unchecked), dated
// around the moment it runs.
//   screenshot_settings SETTINGS-FILE
#include "monitor/defaults/QSettingsDefaultsStore.h"
#include "monitor/engine/Preferences.h"

#include <QCoreApplication>
#include <QDateTime>
#include <core/AppRuleStoredForm.h>
#include <core/OtherAppsRuleStoredForm.h>
#include <core/RizuLogStoredForm.h>

using namespace lullwick;
using Action = AppRule::Action;

namespace {

// Builds one log entry whose ID differs from the others only in its last byte, which is the given
// number. Two entries with the same number would therefore share an ID, so keep the numbers
// distinct when adding one; the type leaves room up to 255.
RizuLogEntry entry(std::uint8_t number, Instant date, const char* id, const char* name,
                   Action action, std::int64_t minutes, RizuOutcome outcome,
                   std::optional<std::uint64_t> memory = std::nullopt) {
    Uuid::Bytes bytes{};
    bytes[0] = 0x5c;
    bytes[15] = number;
    RizuLogEntry made(Uuid(bytes), date, id, name, action, minutes, outcome, memory);
    // A pending or previewed entry has no check behind it and keeps checkedAt as the constructor
    // left it. The other outcomes, unchecked among them, are stamped 20 seconds after the action.
    if (outcome != RizuOutcome::pending() && outcome != RizuOutcome::previewed()) {
        made.checkedAt = date + 20;
    }
    return made;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // Exit code 2 stands for wrong arguments and is returned before a settings file is opened; 1
    // is kept for a failed write at the end.
    if (argc != 2) {
        return 2;
    }
    QSettingsDefaultsStore defaults(QString::fromLocal8Bit(argv[1]));
    // The literal order here does not matter: sortRules() decides the order in which the rules are
    // stored.
    const std::vector<AppRule> rules = Preferences::sortRules({
        AppRule("org.gnome.Nautilus", "Files", Action::never, 5),
        AppRule("firefox-esr", "Firefox ESR", Action::hide, 10),
        AppRule("org.kde.konsole", "Konsole", Action::never, 5),
        AppRule("org.gnome.gedit", "Text Editor", Action::quit, 45),
        AppRule("thunderbird", "Thunderbird", Action::hide, 30),
        AppRule("org.gnome.Calculator", "Calculator", Action::quit, 15),
        AppRule("gimp", "GNU Image Manipulation Program", Action::quit, 20),
    });
    const OtherAppsRule otherApps(OtherAppsRule::Mode::hide, 10);

    // Dividing by 1000.0 rather than 1000 keeps the milliseconds as a fraction of a second. The
    // entries below are dated back from this one reading, so their distances from each other are
    // exact.
    const Instant now =
        Instant::fromUnixSeconds(static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
    constexpr double minute = 60;
    constexpr double day = 86400;
    // Listed from newest to oldest, so a new entry belongs where its date falls. Offsets are in
    // seconds: number 6 lies 86400 + 40 * 60 = 88800 seconds back, which is yesterday or, shortly
    // after midnight, the day before.
    const std::vector<RizuLogEntry> entries{
        entry(2, now - 9 * minute, "thunderbird", "Thunderbird", Action::hide, 30,
              RizuOutcome::hidden()),
        entry(3, now - 25 * minute, "org.gnome.Calculator", "Calculator", Action::quit, 15,
              RizuOutcome::quit(), 61'865'984),
        entry(4, now - 41 * minute, "libreoffice-writer", "LibreOffice Writer", Action::quit, 10,
              RizuOutcome::failed(RizuFailure::stillRunning), 412'090'368),
        entry(5, now - 58 * minute, "org.gnome.Evince", "Document Viewer", Action::hide, 10,
              RizuOutcome::previewed()),
        entry(6, now - day - 40 * minute, "firefox-esr", "Firefox ESR", Action::hide, 10,
              RizuOutcome::failed(RizuFailure::cameToFront)),
        entry(7, now - day - 95 * minute, "xlogo", "XLogo", Action::hide, 10,
              RizuOutcome::failed(RizuFailure::didNotHide)),
        entry(8, now - day - 180 * minute, "gimp", "GNU Image Manipulation Program", Action::quit,
              10, RizuOutcome::failed(RizuFailure::refused)),
        entry(9, now - 2 * day, "libreoffice-calc", "LibreOffice Calc", Action::quit, 10,
              RizuOutcome::quitAfterWaiting(), 1'610'612'736),
        entry(10, now - 2 * day - 30 * minute, "org.gnome.Maps", "Maps", Action::hide, 10,
              RizuOutcome::closedMeanwhile()),
        entry(11, now - 3 * day, "org.gnome.Weather", "Weather", Action::quit, 10,
              RizuOutcome::unchecked()),
    };
    // Kept in step with the entries by hand. The two that count are number 3 (quit) and number 9
    // (quit after waiting), together 1,672,478,720 bytes from 2 apps. Number 4 carries memory as
    // well but was still running, so its bytes stay out. The start of the count is the date of the
    // oldest entry.
    const FreedMemory freed(1'610'612'736ULL + 61'865'984ULL, 2, now - 3 * day);

    defaults.setBool(QStringLiteral("defaultRulesAdded"), true);
    defaults.setObject(QStringLiteral("rules"),
                       QByteArray::fromStdString(StoredForm<std::vector<AppRule>>::encode(rules)));
    defaults.setObject(QStringLiteral("otherApps"),
                       QByteArray::fromStdString(StoredForm<OtherAppsRule>::encode(otherApps)));
    defaults.setObject(
        QStringLiteral("rizuLog"),
        QByteArray::fromStdString(StoredForm<RizuLog>::encode(RizuLog(entries, freed))));
    defaults.setObject(QStringLiteral("settingsTab"), QStringLiteral("apps"));
    // Asked only after the last write, so that an error in one of the writes above can show in the
    // exit code.
    return defaults.status() == QSettings::NoError ? 0 : 1;
}
