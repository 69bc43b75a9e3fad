// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/testing/InMemoryDefaultsStore.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace lullwick;

namespace {

// Registered defaults serve only as a fallback for reads: boolValue and object return them, yet
// contains stays false and writeCount stays 0. A key that is neither stored nor registered reads
// as false or as an invalid QVariant.
TEST(InMemoryDefaultsStore, KeepsTypesAndAnswersAbsentKeysFromRegisteredDefaults) {
    InMemoryDefaultsStore store;
    store.registerDefaults({{"enabled", true}, {"settingsTab", QStringLiteral("apps")}});
    EXPECT_TRUE(store.boolValue("enabled"));
    EXPECT_FALSE(store.boolValue("defaultRulesAdded"));
    EXPECT_FALSE(store.object("rules").isValid());
    EXPECT_EQ(store.object("settingsTab"), QVariant(QStringLiteral("apps")));
    EXPECT_FALSE(store.contains("enabled"));
    EXPECT_EQ(store.writeCount(), 0);

    // The odd 123 milliseconds must survive the round trip; a store keeping whole seconds would
    // fail the comparison below.
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, QTimeZone::utc());
    store.setObject("rules", QByteArray("[]"));
    store.setObject("pausedUntil", date);
    store.setObject("settingsTab", QStringLiteral("log"));
    // A stored false has to win over the registered true.
    store.setBool("enabled", false);
    EXPECT_EQ(store.object("rules").metaType().id(), QMetaType::QByteArray);
    EXPECT_EQ(store.object("pausedUntil"), QVariant(date));
    EXPECT_EQ(store.object("settingsTab"), QVariant(QStringLiteral("log")));
    EXPECT_EQ(store.object("enabled").metaType().id(), QMetaType::Bool);
    EXPECT_FALSE(store.boolValue("enabled"));

    // Setting an invalid QVariant removes the key, and no default is registered for this one to
    // fall back on.
    store.setObject("pausedUntil", QVariant());
    EXPECT_FALSE(store.contains("pausedUntil"));
    EXPECT_FALSE(store.object("pausedUntil").isValid());
}

// QVariant's own toBool would turn these three stored values into true, so boolValue must look at
// the stored type first.
TEST(InMemoryDefaultsStore, OnlyABooleanReadsAsTrue) {
    InMemoryDefaultsStore store;
    store.seed("string", QStringLiteral("true"));
    store.seed("number", 1);
    store.seed("data", QByteArray("1"));
    for (const char* key : {"string", "number", "data", "absent"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(store.boolValue(key));
    }
}

TEST(InMemoryDefaultsStore, CountsEveryWriteAndReportsOnlyChanges) {
    InMemoryDefaultsStore store;
    // Seeding fills the store without counting as a write.
    store.seed("rizuLog", QByteArray("{}"));
    QSignalSpy changed(&store, &DefaultsStore::valueChanged);
    EXPECT_EQ(store.writeCount("rizuLog"), 0);

    store.setObject("rizuLog", QByteArray("{}"));
    store.setObject("rizuLog", QByteArray("{ }"));
    store.setObject("rizuLog", QStringLiteral("{ }")); // same text, another type
    store.setBool("enabled", true);
    store.setBool("enabled", true);
    store.setObject("pausedUntil", QVariant()); // removing what is not there

    EXPECT_EQ(store.writeCount("rizuLog"), 3);
    EXPECT_EQ(store.writeCount("enabled"), 2);
    EXPECT_EQ(store.writeCount("pausedUntil"), 1);
    // 3 + 2 + 1: unchanged values and the empty removal count too.
    EXPECT_EQ(store.writeCount(), 6);
    QStringList keys;
    for (const auto& args : changed) {
        keys << args.at(0).toString();
    }
    // The first rizuLog write repeats the seeded value, and the second setBool repeats the first,
    // so neither signals.
    EXPECT_EQ(keys, (QStringList{"rizuLog", "rizuLog", "enabled"}));
}

} // namespace
