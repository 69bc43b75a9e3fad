// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/defaults/QSettingsDefaultsStore.h"
#include "monitor/engine/AppMonitor.h"
#include "monitor/engine/Preferences.h"
#include "monitor/engine/RizuLogStore.h"
#include "monitor/testing/InMemoryAudioActivity.h"
#include "monitor/testing/InMemoryWorkspace.h"
#include "monitor/testing/VirtualClock.h"
#include "monitor/testing/VirtualScheduler.h"

#include <QTemporaryDir>
#include <core/AppRuleStoredForm.h>
#include <core/OtherAppsRuleStoredForm.h>
#include <core/RizuLogStoredForm.h>
#include <memory>
#include <optional>
#include <vector>

// The stores on a settings file in a temporary folder, an in-memory desktop and virtual time.
// `start()` makes the stores and the engine from what is in the file, as a program start would.
struct TabsFixture {
    // Members are destroyed in reverse order, so the folder goes last, after the store that works
    // on a file inside it. settingsPath is built from it and must stay below it.
    QTemporaryDir folder;
    QString settingsPath = folder.filePath(QStringLiteral("Lullwick.conf"));
    // Built from settingsPath, so it has to be declared after it. It exists before start(), which
    // lets a test seed the file first and make the engine afterwards.
    std::unique_ptr<lullwick::QSettingsDefaultsStore> defaults =
        std::make_unique<lullwick::QSettingsDefaultsStore>(settingsPath);
    lullwick::InMemoryWorkspace workspace;
    // The scheduler below is constructed on this clock, so the clock must come first. Both are
    // virtual, so a test sees the same moment on every run.
    lullwick::VirtualClock clock{lullwick::Instant::fromUnixSeconds(1'750'000'000)};
    lullwick::VirtualScheduler scheduler{clock};
    // The answer start() gives Preferences when it asks for the default rules. The callback copies
    // the list at the moment it is called, so a test may change the list beforehand.
    std::vector<lullwick::AppRule> installedDefaults{
        lullwick::AppRule("org.gnome.Nautilus", "Files", lullwick::AppRule::Action::never, 5),
        lullwick::AppRule("org.kde.konsole", "Konsole", lullwick::AppRule::Action::never, 5)};
    std::unique_ptr<lullwick::Preferences> preferences;
    std::unique_ptr<lullwick::RizuLogStore> log;
    std::unique_ptr<lullwick::AppMonitor> monitor;
    lullwick::InMemoryAudioActivity audio;

    // The flag is set before a test body runs, so start() finds it in the store unless the test
    // takes it back first.
    TabsFixture() { defaults->setBool(QStringLiteral("defaultRulesAdded"), true); }

    // Seed first, then call this: the seed functions only write to the store. Until it has run,
    // the three pointers are null, and a view that needs them cannot be built.
    void start() {
        // The callback keeps a pointer to this fixture, so the fixture must stay at one address
        // for as long as preferences lives.
        preferences = std::make_unique<lullwick::Preferences>(*defaults,
                                                              [this] { return installedDefaults; });
        log = std::make_unique<lullwick::RizuLogStore>(*defaults, clock);
        // Made last because it is handed both preferences and log by dereferencing them.
        monitor = std::make_unique<lullwick::AppMonitor>(*preferences, *log, workspace, clock,
                                                         scheduler, &audio);
    }

    // Encodes the rules to their stored form and wraps the bytes in a QByteArray, the type
    // storedRules() insists on. Setting a std::string or QString here would make the reading side
    // answer nullopt. The two seed functions below work in the same way under their own keys.
    void seedRules(const std::vector<lullwick::AppRule>& rules) {
        defaults->setObject(
            QStringLiteral("rules"),
            QByteArray::fromStdString(
                lullwick::StoredForm<std::vector<lullwick::AppRule>>::encode(rules)));
    }
    void seedOtherApps(const lullwick::OtherAppsRule& rule) {
        defaults->setObject(
            QStringLiteral("otherApps"),
            QByteArray::fromStdString(lullwick::StoredForm<lullwick::OtherAppsRule>::encode(rule)));
    }
    void seedLog(const lullwick::RizuLog& stored) {
        defaults->setObject(
            QStringLiteral("rizuLog"),
            QByteArray::fromStdString(lullwick::StoredForm<lullwick::RizuLog>::encode(stored)));
    }

    // What a later start would read: a store of its own on the same file.
    QVariant storedValue(const QString& key) const {
        return lullwick::QSettingsDefaultsStore(settingsPath).object(key);
    }
    // Empty means that the value is absent, has another type or does not decode; a test cannot
    // tell these three apart from the result.
    std::optional<std::vector<lullwick::AppRule>> storedRules() const {
        const QVariant value = storedValue(QStringLiteral("rules"));
        // An invalid QVariant fails this check too, so decode() is given real bytes only.
        if (value.typeId() != QMetaType::QByteArray) {
            return std::nullopt;
        }
        auto decoded = lullwick::StoredForm<std::vector<lullwick::AppRule>>::decode(
            value.toByteArray().toStdString());
        return decoded ? std::optional(decoded.value()) : std::nullopt;
    }
    std::optional<lullwick::OtherAppsRule> storedOtherApps() const {
        const QVariant value = storedValue(QStringLiteral("otherApps"));
        if (value.typeId() != QMetaType::QByteArray) {
            return std::nullopt;
        }
        auto decoded = lullwick::StoredForm<lullwick::OtherAppsRule>::decode(
            value.toByteArray().toStdString());
        return decoded ? std::optional(decoded.value()) : std::nullopt;
    }
    std::optional<lullwick::RizuLog> storedLog() const {
        const QVariant value = storedValue(QStringLiteral("rizuLog"));
        if (value.typeId() != QMetaType::QByteArray) {
            return std::nullopt;
        }
        auto decoded =
            lullwick::StoredForm<lullwick::RizuLog>::decode(value.toByteArray().toStdString());
        return decoded ? std::optional(decoded.value()) : std::nullopt;
    }
};

// The minutes may be left out where a test does not care about them; a rule then gets 5, like the
// installed defaults above.
inline lullwick::AppRule rule(const char* identifier, const char* name,
                              lullwick::AppRule::Action action, std::int64_t minutes = 5) {
    return lullwick::AppRule(identifier, name, action, minutes);
}
