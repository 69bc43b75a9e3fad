// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AppRuleStoredForm.h"
#include "core/OtherAppsRuleStoredForm.h"
#include "monitor/defaults/QSettingsDefaultsStore.h"
#include "monitor/engine/Preferences.h"
#include "monitor/testing/InMemoryDefaultsStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace lullwick {
namespace {

using Action = AppRule::Action;
using Mode = OtherAppsRule::Mode;

// The stored forms encode to std::string while the store holds Qt values. The copy goes by length,
// so a zero byte would not cut it short.
QByteArray data(const std::string& bytes) {
    return QByteArray::fromStdString(bytes);
}

// Uses the program's own encoder, so these tests check what Preferences does with the data and not
// the exact bytes.
QByteArray rulesData(const std::vector<AppRule>& rules) {
    return data(StoredForm<std::vector<AppRule>>::encode(rules));
}

QByteArray otherAppsData(const OtherAppsRule& rule) {
    return data(StoredForm<OtherAppsRule>::encode(rule));
}

// Reads the list back from the store, independent of what Preferences holds in memory. A wrong
// type or a failed decode is recorded as a test failure, and an empty list is returned so the
// calling test can go on.
std::vector<AppRule> storedRules(const DefaultsStore& store) {
    const QVariant value = store.object("rules");
    EXPECT_EQ(value.typeId(), QMetaType::QByteArray) << "\"rules\" is not data";
    auto decoded = StoredForm<std::vector<AppRule>>::decode(value.toByteArray().toStdString());
    EXPECT_TRUE(decoded.ok());
    return decoded.ok() ? decoded.value() : std::vector<AppRule>{};
}

// Reduces rules to their names in list order, which keeps the order checks short.
std::vector<std::string> names(const std::vector<AppRule>& rules) {
    std::vector<std::string> result;
    for (const AppRule& rule : rules) {
        result.push_back(rule.name);
    }
    return result;
}

// Preferences takes the store from outside, so a test can prepare it beforehand, inspect it
// afterwards, and build a second Preferences on it to play the next start.
class PreferencesTest : public ::testing::Test {
protected:
    InMemoryDefaultsStore store;
    // Two entries share the identifier "code" under different names. The merge goes by identifier
    // and keeps the first, so four entries give three rules.
    std::vector<AppRule> installed{AppRule("org.kde.konsole", "Konsole", Action::never, 5),
                                   AppRule("code", "Visual Studio Code", Action::never, 5),
                                   AppRule("debian-xterm", "XTerm", Action::never, 5),
                                   AppRule("code", "Code again", Action::never, 5)};
    // Counts how often the installed apps are asked for. Zero shows that the list was not even
    // requested, which the resulting rules alone could not show.
    int installedAsked = 0;

    // The returned function captures the fixture, so it reads `installed` at the time of the call
    // and must not outlive the test.
    Preferences::InstalledDefaults installedDefaults() {
        return [this] {
            ++installedAsked;
            return installed;
        };
    }

    // A store that already went through its first run, holding `rules`.
    void storeRules(const std::vector<AppRule>& rules) {
        store.setObject("rules", rulesData(rules));
        // Without this mark the load would count as a first run and merge the installed defaults
        // into `rules`.
        store.setBool("defaultRulesAdded", true);
    }
};

TEST_F(PreferencesTest, FirstRunOnAnEmptyStoreAddsTheSortedInstalledDefaults) {
    Preferences preferences(store, installedDefaults());

    EXPECT_TRUE(preferences.isEnabled());
    EXPECT_FALSE(preferences.pausedUntil());
    EXPECT_FALSE(preferences.hasUnreadableRules());
    EXPECT_EQ(preferences.otherApps(), OtherAppsRule(Mode::leaveAlone, 5));
    // The duplicate "code" default is dropped by the merge.
    EXPECT_EQ(names(preferences.rules()),
              (std::vector<std::string>{"Konsole", "Visual Studio Code", "XTerm"}));
    EXPECT_TRUE(store.boolValue("defaultRulesAdded"));
    EXPECT_EQ(storedRules(store), preferences.rules());
    // Switched on, no pause and readable rules together make tidying active; the time does not
    // matter while there is no pause.
    EXPECT_TRUE(preferences.isTidyingActive(Instant{0}));
    EXPECT_EQ(installedAsked, 1);
}

// Rules that did not reach the disk must be added again at the next start.
TEST_F(PreferencesTest, FirstRunMarksTheDefaultsAddedOnlyOnceTheRulesWereSaved) {
    // From here writes fail with this message, while the store goes on counting the attempts.
    store.failWrites(QStringLiteral("Settings could not be saved: disk full."));
    {
        Preferences preferences(store, installedDefaults());
        EXPECT_EQ(preferences.rules().size(), 3U);
        // The rules exist in memory and a save was tried, but the mark is not even attempted after
        // that save failed. Marking first would lose the defaults for good.
        EXPECT_GE(store.writeCount("rules"), 1);
        EXPECT_EQ(store.writeCount("defaultRulesAdded"), 0);
    }
    // Writes succeed again, and a second Preferences on the same store plays the next start. It
    // finds no mark, so it asks for the installed apps a second time.
    store.failWrites({});
    Preferences preferences(store, installedDefaults());
    EXPECT_EQ(store.writeCount("defaultRulesAdded"), 1);
    EXPECT_TRUE(store.boolValue("defaultRulesAdded"));
    EXPECT_EQ(installedAsked, 2);
}

// The program starts before it reads the installed apps: nothing is asked or written until
// it asks for the first run's rules, and then as at load.
TEST_F(PreferencesTest, FirstRunDefaultsOnRequestWaitUntilAskedForThenComeOnce) {
    Preferences preferences(store, installedDefaults(), Preferences::FirstRunDefaults::onRequest);
    QSignalSpy changed(&preferences, &Preferences::rulesChanged);
    EXPECT_TRUE(preferences.rules().empty());
    EXPECT_EQ(installedAsked, 0);
    EXPECT_EQ(store.writeCount("rules"), 0);
    // An invalid value means the key is absent, which boolValue() alone could not tell from a
    // stored false.
    EXPECT_FALSE(store.object("defaultRulesAdded").isValid());

    preferences.addFirstRunDefaults();
    EXPECT_EQ(names(preferences.rules()),
              (std::vector<std::string>{"Konsole", "Visual Studio Code", "XTerm"}));
    EXPECT_EQ(storedRules(store), preferences.rules());
    EXPECT_EQ(store.writeCount("rules"), 1);
    EXPECT_TRUE(store.boolValue("defaultRulesAdded"));
    EXPECT_EQ(changed.count(), 1);

    // The mark is set by now, so a repeated request neither asks for the apps, nor writes, nor
    // adds anything.
    preferences.addFirstRunDefaults();
    EXPECT_EQ(installedAsked, 1);
    EXPECT_EQ(store.writeCount("rules"), 1);
    EXPECT_EQ(store.writeCount("defaultRulesAdded"), 1);
}

TEST_F(PreferencesTest, FirstRunDefaultsOnRequestStillWaitForTheRulesToBeSaved) {
    store.failWrites(QStringLiteral("Settings could not be saved: disk full."));
    Preferences preferences(store, installedDefaults(), Preferences::FirstRunDefaults::onRequest);
    preferences.addFirstRunDefaults();
    EXPECT_EQ(preferences.rules().size(), 3U);
    EXPECT_EQ(store.writeCount("defaultRulesAdded"), 0);
    store.failWrites({});
    // The three rules are already in memory from the failed attempt. Asking again has to get them
    // saved and the mark set without adding duplicates, so the size stays at three.
    preferences.addFirstRunDefaults();
    EXPECT_TRUE(store.boolValue("defaultRulesAdded"));
    EXPECT_EQ(preferences.rules().size(), 3U);
}

// A start holds its writes until its icon shows: the first run's rules and their mark then
// reach the file in one write, and a write that fails loses both, so the next start adds them
// again.
TEST_F(PreferencesTest, FirstRunDefaultsWithHeldWritesReachTheFileTogetherOrNotAtAll) {
    // The same steps run once with a folder that takes the file and once with one that refuses it;
    // `folderWritable` then doubles as the expected result.
    for (const bool folderWritable : {true, false}) {
        SCOPED_TRACE(folderWritable ? "writable folder" : "read-only folder");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.filePath("config");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + "/Lullwick.conf";
        {
            // Declared before Preferences, which uses it, so it is destroyed after it. Both are
            // gone before the file is opened again below.
            QSettingsDefaultsStore held(path);
            held.holdWrites();
            Preferences preferences(held, installedDefaults(),
                                    Preferences::FirstRunDefaults::onRequest);
            preferences.addFirstRunDefaults();
            // A held write can already be read through the store although no file exists yet, so
            // Preferences sees its save as done and sets the mark.
            EXPECT_TRUE(held.boolValue("defaultRulesAdded"));
            EXPECT_FALSE(QFile::exists(path));
            // Mode 0500 allows entering and listing the folder but not creating a file in it, so
            // the write that follows fails. The mode is given back before the store is destroyed,
            // so the checks below also show that destroying it writes nothing late.
            if (!folderWritable) {
                ::chmod(QFile::encodeName(folder).constData(), 0500);
            }
            held.writeHeldWrites();
            ::chmod(QFile::encodeName(folder).constData(), 0700);
        }
        QSettingsDefaultsStore reread(path);
        // Both keys must be there or both missing. A mark without rules would keep the next start
        // from adding the defaults.
        EXPECT_EQ(reread.boolValue("defaultRulesAdded"), folderWritable);
        EXPECT_EQ(reread.object("rules").isValid(), folderWritable);
        const int askedBefore = installedAsked;
        const Preferences next(reread, installedDefaults());
        // The counter runs on across both rounds, hence the difference. A file that was written
        // needs no new question; a lost write leads to exactly one.
        EXPECT_EQ(installedAsked - askedBefore, folderWritable ? 0 : 1);
        // Either way the user ends up with three rules, read from the file in one round and added
        // afresh in the other.
        EXPECT_EQ(next.rules().size(), 3U);
    }
}

TEST_F(PreferencesTest, FirstRunDefaultsOnRequestLeaveUnreadableRulesAlone) {
    // A value placed by seed() does not count as a write, so the zero below speaks for Preferences
    // alone.
    store.seed("rules", QStringLiteral("not data"));
    Preferences preferences(store, installedDefaults(), Preferences::FirstRunDefaults::onRequest);
    preferences.addFirstRunDefaults();
    EXPECT_EQ(installedAsked, 0);
    EXPECT_EQ(store.writeCount("rules"), 0);
    EXPECT_FALSE(store.object("defaultRulesAdded").isValid());
}

TEST_F(PreferencesTest, FirstRunKeepsStoredRulesFirstAndAddsOnlyMissingDefaults) {
    // Written directly and not through storeRules(), because the mark must stay absent for this to
    // be a first run with rules already stored.
    store.setObject("rules",
                    rulesData({AppRule("code", "My Code", Action::quit, 30),
                               AppRule("org.mozilla.firefox", "Firefox", Action::hide, 10)}));
    Preferences preferences(store, installedDefaults());
    // "code" already has a rule, so the default named "Visual Studio Code" is dropped and "My
    // Code" stays. The merged list is then sorted as a whole, which puts Firefox first.
    EXPECT_EQ(names(preferences.rules()),
              (std::vector<std::string>{"Firefox", "Konsole", "My Code", "XTerm"}));
    // Not just the name but the stored action survives the merge; the default for the same app
    // says never.
    EXPECT_EQ(preferences.rules()[2].action, Action::quit);
    EXPECT_EQ(storedRules(store), preferences.rules());
}

// With the mark set, a missing list means no rules, not a first run. Loading must not store an
// empty list in its place either.
TEST_F(PreferencesTest, AfterTheFirstRunAbsentRulesStayEmptyAndUnwritten) {
    store.setBool("defaultRulesAdded", true);
    Preferences preferences(store, installedDefaults());
    EXPECT_TRUE(preferences.rules().empty());
    EXPECT_FALSE(store.object("rules").isValid());
    EXPECT_EQ(installedAsked, 0);
}

TEST_F(PreferencesTest, LoadsStoredValues) {
    storeRules({AppRule("b", "Beta", Action::hide, 3), AppRule("a", "Alpha", Action::quit, 9)});
    store.setObject("otherApps", otherAppsData(OtherAppsRule(Mode::quit, 45)));
    store.setBool("enabled", false);
    // The extra 500 ms show that fractions survive: 1'700'000'000'500 ms is read as
    // 1'700'000'000.5 seconds.
    const QDateTime end = QDateTime::fromMSecsSinceEpoch(1'700'000'000'500, QTimeZone::utc());
    store.setObject("pausedUntil", end);

    Preferences preferences(store, installedDefaults());
    // Stored order is kept as found: sorting happens only when rules are added.
    EXPECT_EQ(names(preferences.rules()), (std::vector<std::string>{"Beta", "Alpha"}));
    EXPECT_EQ(preferences.otherApps(), OtherAppsRule(Mode::quit, 45));
    EXPECT_FALSE(preferences.isEnabled());
    ASSERT_TRUE(preferences.pausedUntil());
    EXPECT_DOUBLE_EQ(preferences.pausedUntil()->unixSeconds(), 1'700'000'000.5);
}

// Unlike unreadable rules, an unusable pause end does not stop tidying; it counts as if no pause
// were stored.
TEST_F(PreferencesTest, APauseEndOfTheWrongTypeReadsAsNoPause) {
    store.setObject("pausedUntil", QStringLiteral("tomorrow"));
    Preferences preferences(store, installedDefaults());
    EXPECT_FALSE(preferences.pausedUntil());
    EXPECT_TRUE(preferences.isTidyingActive(Instant{0}));
}

TEST_F(PreferencesTest, TidyingIsActiveFromTheExactPauseEndOn) {
    storeRules({});
    Preferences preferences(store, installedDefaults());
    const Instant end{10'000};
    preferences.setPausedUntil(end);
    // The end itself no longer belongs to the pause: with an end of 10'000, tidying is off at
    // 9'999.5 and on at 10'000.
    EXPECT_FALSE(preferences.isTidyingActive(end - 0.5));
    EXPECT_TRUE(preferences.isTidyingActive(end));
    EXPECT_TRUE(preferences.isTidyingActive(end + 1));
    // The switch wins over the pause: once it is off, a pause that has run out does not bring
    // tidying back.
    preferences.setEnabled(false);
    EXPECT_FALSE(preferences.isTidyingActive(end + 1));
}

TEST_F(PreferencesTest, SwitchAndPauseAreWrittenAtOnceAndAPauseEndRemovedWhenNone) {
    storeRules({});
    Preferences preferences(store, installedDefaults());
    preferences.setEnabled(false);
    EXPECT_FALSE(store.boolValue("enabled"));
    // The type is checked as well, since a text such as "false" could convert to the same bool.
    EXPECT_EQ(store.object("enabled").typeId(), QMetaType::Bool);

    preferences.setPausedUntil(Instant::fromUnixSeconds(1'700'000'000));
    const QVariant stored = store.object("pausedUntil");
    ASSERT_EQ(stored.typeId(), QMetaType::QDateTime);
    // Seconds become milliseconds in the stored date: 1'700'000'000 turns into 1'700'000'000'000.
    EXPECT_EQ(stored.toDateTime().toMSecsSinceEpoch(), 1'700'000'000'000);

    // Ending the pause removes the key instead of storing an empty date, so the next load finds no
    // pause at all.
    preferences.setPausedUntil(std::nullopt);
    EXPECT_FALSE(store.object("pausedUntil").isValid());
}

TEST_F(PreferencesTest, QuittingSoonerForMemoryIsOffUntilSwitchedOnAndKeptUnderItsOwnKey) {
    storeRules({});
    {
        Preferences preferences(store, installedDefaults());
        EXPECT_FALSE(preferences.quitsSoonerWhenMemoryIsShort());
        QSignalSpy changed(&preferences, &Preferences::quitsSoonerWhenMemoryIsShortChanged);
        preferences.setQuitsSoonerWhenMemoryIsShort(true);
        // The value is the same as before, so observers are not told again and the count stays at
        // one.
        preferences.setQuitsSoonerWhenMemoryIsShort(true);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(store.object("quitsSoonerWhenMemoryIsShort").typeId(), QMetaType::Bool);
        EXPECT_TRUE(store.boolValue("quitsSoonerWhenMemoryIsShort"));
        // The other switches keep their own values.
        EXPECT_TRUE(preferences.sparesAppsUsingSound());
        EXPECT_TRUE(preferences.isEnabled());
    }
    Preferences reloaded(store, installedDefaults());
    EXPECT_TRUE(reloaded.quitsSoonerWhenMemoryIsShort());
    reloaded.setQuitsSoonerWhenMemoryIsShort(false);
    // A temporary Preferences loads from the store, which proves that switching off was saved and
    // not just held in memory.
    EXPECT_FALSE(Preferences(store, installedDefaults()).quitsSoonerWhenMemoryIsShort());
}

// Each value another program changes in the store reads as if set here: observers hear of it,
// nothing is written back, and what cannot be read stops tidying as at a start.
TEST_F(PreferencesTest, AChangeFromOutsideIsTakenAsIfSetHere) {
    const std::vector<AppRule> before{AppRule("org.x.A", "A", Action::hide, 5)};
    const std::vector<AppRule> after{AppRule("org.x.B", "B", Action::quit, 9)};
    const QDateTime until = QDateTime::fromSecsSinceEpoch(1'900'000'000, QTimeZone::utc());
    // One row per kind of outside change. Keys may repeat, because readable and unreadable data
    // for the same key lead to different states.
    const struct {
        const char* key;
        QVariant value;
        // Kept as SIGNAL() text so that signals of different members fit one field; QSignalSpy
        // accepts that form too.
        const char* signal;
        // Tells whether the new value has arrived. For unreadable rules that means an empty list
        // plus the unreadable state. An unreadable "otherApps" is announced through rulesChanged,
        // because that state is shared by both keys.
        std::function<bool(const Preferences&)> reads;
    } cases[] = {
        {"enabled", false, SIGNAL(isEnabledChanged()),
         [](const Preferences& p) { return !p.isEnabled(); }},
        {"sparesAppsUsingSound", false, SIGNAL(sparesAppsUsingSoundChanged()),
         [](const Preferences& p) { return !p.sparesAppsUsingSound(); }},
        {"quitsSoonerWhenMemoryIsShort", true, SIGNAL(quitsSoonerWhenMemoryIsShortChanged()),
         [](const Preferences& p) { return p.quitsSoonerWhenMemoryIsShort(); }},
        {"pausedUntil", until, SIGNAL(pausedUntilChanged()),
         [](const Preferences& p) { return p.pausedUntil().has_value(); }},
        {"rules", rulesData(after), SIGNAL(rulesChanged()),
         [&](const Preferences& p) { return p.rules() == after && !p.hasUnreadableRules(); }},
        {"rules", QByteArray("not rules"), SIGNAL(rulesChanged()),
         [](const Preferences& p) { return p.rules().empty() && p.hasUnreadableRules(); }},
        {"otherApps", otherAppsData(OtherAppsRule(Mode::quit, 7)), SIGNAL(otherAppsChanged()),
         [](const Preferences& p) { return p.otherApps() == OtherAppsRule(Mode::quit, 7); }},
        {"otherApps", QByteArray("{"), SIGNAL(rulesChanged()),
         [](const Preferences& p) { return p.hasUnreadableRules(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.signal);
        // Each row gets a store of its own, so one change cannot carry over into the next. The
        // mark is set to keep the installed defaults out of `before`.
        InMemoryDefaultsStore fresh;
        fresh.setObject("rules", rulesData(before));
        fresh.setBool("defaultRulesAdded", true);
        Preferences preferences(fresh, installedDefaults());
        QSignalSpy heard(&preferences, c.signal);
        // Taken after loading and before the change, so any write made in response would show as a
        // difference.
        const int writes = fresh.writeCount();
        fresh.changeOutside(c.key, c.value);
        EXPECT_EQ(heard.count(), 1);
        EXPECT_TRUE(c.reads(preferences));
        EXPECT_EQ(fresh.writeCount(), writes);
        // Even data that cannot be read stays in the store exactly as the other program left it.
        EXPECT_EQ(fresh.object(c.key), c.value);
    }
}

TEST_F(PreferencesTest, ObserversHearOnlyOfChangesButEveryAssignmentIsStored) {
    storeRules({AppRule("a", "Alpha", Action::hide, 5)});
    Preferences preferences(store, installedDefaults());
    QSignalSpy rules(&preferences, &Preferences::rulesChanged);
    QSignalSpy otherApps(&preferences, &Preferences::otherAppsChanged);
    QSignalSpy enabled(&preferences, &Preferences::isEnabledChanged);
    QSignalSpy paused(&preferences, &Preferences::pausedUntilChanged);

    // Tamper with the stored rules: assigning the same list still writes it back.
    store.setObject("rules", QByteArray("[]"));
    // Equal to the list in memory but not to the "[]" in the store. Skipping the write because
    // nothing seemed to change would leave the store wrong.
    preferences.setRules(preferences.rules());
    EXPECT_EQ(storedRules(store), preferences.rules());
    // This is the default, so nothing changes in memory, yet the key that was missing until now
    // appears in the store.
    preferences.setOtherApps(OtherAppsRule(Mode::leaveAlone, 5));
    EXPECT_TRUE(store.object("otherApps").isValid());
    preferences.setEnabled(true);
    preferences.setPausedUntil(std::nullopt);
    // Counts cannot be negative, so a sum of zero means that none of the four signals was sent.
    EXPECT_EQ(rules.count() + otherApps.count() + enabled.count() + paused.count(), 0);

    // Now each of the four values really differs from the one held, and each observer hears of it
    // once.
    preferences.setRules({});
    preferences.setOtherApps(OtherAppsRule(Mode::hide, 7));
    preferences.setEnabled(false);
    preferences.setPausedUntil(Instant{5});
    EXPECT_EQ(rules.count(), 1);
    EXPECT_EQ(otherApps.count(), 1);
    EXPECT_EQ(enabled.count(), 1);
    EXPECT_EQ(paused.count(), 1);
}

// Minutes handed to setRule() and the minutes expected in the store.
struct SetRuleCase {
    std::int64_t minutes;
    std::int64_t stored;
};

class SetRuleMinutes : public PreferencesTest, public ::testing::WithParamInterface<SetRuleCase> {};

TEST_P(SetRuleMinutes, AreBroughtIntoRange) {
    storeRules({});
    Preferences preferences(store, installedDefaults());
    // The action and minutes passed separately win over those inside the rule, which say hide and
    // 5.
    preferences.setRule(AppRule("x", "X", Action::hide, 5), Action::quit, GetParam().minutes);
    ASSERT_EQ(storedRules(store).size(), 1U);
    EXPECT_EQ(storedRules(store)[0].minutes, GetParam().stored);
    EXPECT_EQ(storedRules(store)[0].action, Action::quit);
}

// The range is 1 to 720: 0 and -40 are raised to 1, 1000 is lowered to 720, and both ends as well
// as 90 pass unchanged.
INSTANTIATE_TEST_SUITE_P(Minutes, SetRuleMinutes,
                         ::testing::Values(SetRuleCase{0, 1}, SetRuleCase{-40, 1},
                                           SetRuleCase{1, 1}, SetRuleCase{90, 90},
                                           SetRuleCase{720, 720}, SetRuleCase{1000, 720}));

TEST_F(PreferencesTest, SetRuleChangesAnExistingRuleInPlaceAndAppendsANewOneSorted) {
    storeRules({AppRule("z", "Zed", Action::hide, 5), AppRule("m", "Mid", Action::hide, 5)});
    Preferences preferences(store, installedDefaults());

    // The rule is found by its identifier "z". The stored name "Zed" stays, the name "Renamed" is
    // ignored, and the minutes come from the last argument, 12, not from the rule's own 1.
    preferences.setRule(AppRule("z", "Renamed", Action::never, 1), Action::never, 12);
    EXPECT_EQ(preferences.rules()[0], AppRule("z", "Zed", Action::never, 12));
    // Changing a rule does not sort the list, so Zed stays ahead of Mid and rows do not jump while
    // being edited.
    EXPECT_EQ(names(preferences.rules()), (std::vector<std::string>{"Zed", "Mid"}));

    preferences.setRule(AppRule("a", "Alpha", Action::hide, 5), Action::hide, 3);
    // A new identifier is added and the whole list sorted, which now also swaps Mid and Zed.
    EXPECT_EQ(names(preferences.rules()), (std::vector<std::string>{"Alpha", "Mid", "Zed"}));
    EXPECT_EQ(storedRules(store), preferences.rules());
}

// A mode for the other apps and the action an added rule must end up with under it.
struct AddRuleCase {
    Mode otherApps;
    Action stored;
};

class AddRuleUnder : public PreferencesTest, public ::testing::WithParamInterface<AddRuleCase> {};

TEST_P(AddRuleUnder, TheRuleForOtherApps) {
    storeRules({AppRule("z", "Zed", Action::hide, 5)});
    store.setObject("otherApps", otherAppsData(OtherAppsRule(GetParam().otherApps, 5)));
    Preferences preferences(store, installedDefaults());
    preferences.addRule(AppRule("a", "Alpha", Action::hide, 8));
    // The rule asks for hide, and keeps it while other apps are left alone. Under preview, hide or
    // quit it is stored as never instead; the 8 minutes are kept in each case.
    EXPECT_EQ(preferences.rules()[0], AppRule("a", "Alpha", GetParam().stored, 8));
    EXPECT_EQ(storedRules(store), preferences.rules());
}

INSTANTIATE_TEST_SUITE_P(Modes, AddRuleUnder,
                         ::testing::Values(AddRuleCase{Mode::leaveAlone, Action::hide},
                                           AddRuleCase{Mode::preview, Action::never},
                                           AddRuleCase{Mode::hide, Action::never},
                                           AddRuleCase{Mode::quit, Action::never}));

TEST_F(PreferencesTest, AddRuleLeavesAnAppThatHasARuleAlone) {
    storeRules({AppRule("a", "Alpha", Action::never, 5)});
    Preferences preferences(store, installedDefaults());
    QSignalSpy changed(&preferences, &Preferences::rulesChanged);
    // Name, action and minutes all differ from the stored rule, so any overwriting would show. An
    // existing rule is changed through setRule(), not here.
    preferences.addRule(AppRule("a", "Other name", Action::quit, 60));
    EXPECT_EQ(preferences.rules(), (std::vector<AppRule>{AppRule("a", "Alpha", Action::never, 5)}));
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(PreferencesTest, AddDefaultRulesBringsBackRemovedDefaultsAndLeavesTheFlag) {
    Preferences preferences(store, installedDefaults());
    preferences.removeRules({"code", "org.kde.konsole"});
    EXPECT_EQ(names(storedRules(store)), (std::vector<std::string>{"XTerm"}));
    // Set back to false so that a write by addDefaultRules() would be noticed; after the first run
    // it would have been true anyway.
    store.setBool("defaultRulesAdded", false);

    preferences.addDefaultRules();
    // The two removed defaults return at their sorted places, while XTerm, which was still there,
    // is not doubled.
    EXPECT_EQ(names(preferences.rules()),
              (std::vector<std::string>{"Konsole", "Visual Studio Code", "XTerm"}));
    EXPECT_EQ(storedRules(store), preferences.rules());
    EXPECT_FALSE(store.boolValue("defaultRulesAdded"));
}

TEST_F(PreferencesTest, RemoveRulesKeepsTheOrderAndWritesEvenWhenNothingMatched) {
    storeRules({AppRule("c", "C", Action::hide, 5), AppRule("a", "A", Action::hide, 5),
                AppRule("b", "B", Action::hide, 5)});
    Preferences preferences(store, installedDefaults());
    preferences.removeRules({"a"});
    EXPECT_EQ(names(storedRules(store)), (std::vector<std::string>{"C", "B"}));

    store.setObject("rules", QByteArray("[]"));
    // Nothing is removed, but the list in memory still replaces the "[]" put into the store just
    // before.
    preferences.removeRules({});
    EXPECT_EQ(names(storedRules(store)), (std::vector<std::string>{"C", "B"}));
}

TEST_F(PreferencesTest, TidyingRuleCountLeavesOutNeverRules) {
    storeRules({AppRule("a", "A", Action::hide, 5), AppRule("b", "B", Action::never, 5),
                AppRule("c", "C", Action::quit, 5)});
    Preferences preferences(store, installedDefaults());
    EXPECT_EQ(preferences.tidyingRuleCount(), 2);
}

// Case does not count and digits compare as numbers: "item 2", "Item 9", "item 10", where plain
// text order would put 10 before 2. Banana, banana and BANANA are equal and keep their input
// order, which gives 2, 5, 6 in the result.
TEST(SortRules, UsesTheStandardStringOrderAndKeepsEqualNamesInPlace) {
    const std::vector<AppRule> sorted = Preferences::sortRules(
        {AppRule("1", "item 10", Action::hide, 5), AppRule("2", "Banana", Action::hide, 5),
         AppRule("3", "Item 9", Action::hide, 5), AppRule("4", "apple", Action::hide, 5),
         AppRule("5", "banana", Action::hide, 5), AppRule("6", "BANANA", Action::hide, 5),
         AppRule("7", "item 2", Action::hide, 5)});
    std::vector<std::string> identifiers;
    for (const AppRule& rule : sorted) {
        identifiers.push_back(rule.bundleIdentifier);
    }
    EXPECT_EQ(identifiers, (std::vector<std::string>{"4", "2", "5", "6", "7", "3", "1"}));
}

// Stored rule data that cannot be read, in every kind.
struct UnreadableCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must differ from row to row.
    const char* what;
    // An invalid value here or in `otherApps` means that the key is left out of the store, not
    // that it is stored empty.
    QVariant rules;
    QVariant otherApps;
    // True where the rules themselves can be read and just the other value is broken: the good
    // list is still loaded, although tidying stops.
    bool rulesLoaded;
    // What Preferences must hold after loading. The default applies where the key is absent or
    // unreadable; a readable value is loaded even beside broken rules.
    OtherAppsRule loadedOtherApps = OtherAppsRule(Mode::leaveAlone, 5);
};

class UnreadableRules : public PreferencesTest,
                        public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableRules, AreNeverOverwrittenAndStopTidying) {
    const UnreadableCase& param = GetParam();
    if (param.rules.isValid()) {
        store.seed("rules", param.rules);
    }
    if (param.otherApps.isValid()) {
        store.seed("otherApps", param.otherApps);
    }
    // Copies of what was stored before loading, an invalid value for an absent key, to compare
    // with after all the edits.
    const QVariant rulesBefore = store.object("rules");
    const QVariant otherAppsBefore = store.object("otherApps");

    Preferences preferences(store, installedDefaults());
    EXPECT_TRUE(preferences.hasUnreadableRules());
    EXPECT_FALSE(preferences.isTidyingActive(Instant{0}));
    EXPECT_EQ(preferences.otherApps(), param.loadedOtherApps);
    EXPECT_EQ(!preferences.rules().empty(), param.rulesLoaded);
    // No first-run rules while the rules are unreadable.
    EXPECT_FALSE(store.object("defaultRulesAdded").isValid());
    EXPECT_EQ(installedAsked, 0);

    // The screens may still edit the lists in memory.
    preferences.addRule(AppRule("n", "New", Action::hide, 5));
    preferences.setRule(AppRule("m", "More", Action::hide, 5), Action::quit, 9);
    preferences.removeRules({"n"});
    preferences.addDefaultRules();
    preferences.setRules(preferences.rules());
    preferences.setOtherApps(OtherAppsRule(Mode::quit, 30));
    preferences.saveRules();
    preferences.saveOtherApps();
    EXPECT_EQ(preferences.otherApps(), OtherAppsRule(Mode::quit, 30));
    // Giving new values does not clear the unreadable state, so tidying stays off although the
    // lists in memory look usable.
    EXPECT_FALSE(preferences.isTidyingActive(Instant{0}));

    EXPECT_EQ(store.object("rules"), rulesBefore);
    EXPECT_EQ(store.object("otherApps"), otherAppsBefore);
    // Comparing values is not enough, since writing identical data would pass; the counts show
    // that no write was even attempted.
    EXPECT_EQ(store.writeCount("rules"), 0);
    EXPECT_EQ(store.writeCount("otherApps"), 0);
    EXPECT_EQ(store.writeCount("defaultRulesAdded"), 0);

    // The switch and the pause are still written.
    preferences.setEnabled(false);
    preferences.setPausedUntil(Instant{100});
    EXPECT_FALSE(store.boolValue("enabled"));
    EXPECT_TRUE(store.object("pausedUntil").isValid());
}

// Defined ahead of the instantiation that uses them, since objects at this level are initialised
// in the order they stand in the file.
const QByteArray goodRules = rulesData({AppRule("a", "Alpha", Action::hide, 5)});
const QByteArray goodOtherApps = otherAppsData(OtherAppsRule(Mode::hide, 20));

// The rows cover a wrong value type, text that is not JSON, JSON of the wrong shape, and an
// unknown action or mode. "rulesString" holds "[]", which would be a valid empty list as bytes;
// being a string is enough to make it unreadable. The function at the end names each test after
// its row.
INSTANTIATE_TEST_SUITE_P(
    Kinds, UnreadableRules,
    ::testing::Values(
        UnreadableCase{"rulesString", QStringLiteral("[]"), goodOtherApps, false,
                       OtherAppsRule(Mode::hide, 20)},
        UnreadableCase{"rulesNotJson", QByteArray("not json"), goodOtherApps, false,
                       OtherAppsRule(Mode::hide, 20)},
        UnreadableCase{"rulesWrongShape", QByteArray(R"({"rules":[]})"), QVariant(), false},
        UnreadableCase{"rulesBadAction",
                       QByteArray(R"([{"bundleIdentifier":"a","name":"A","action":"sleep",)"
                                  R"("minutes":5}])"),
                       goodOtherApps, false, OtherAppsRule(Mode::hide, 20)},
        UnreadableCase{"rulesDate", QDateTime::fromMSecsSinceEpoch(0), QVariant(), false},
        UnreadableCase{"otherAppsString", goodRules, QStringLiteral("hide"), true},
        UnreadableCase{"otherAppsBadMode", goodRules, QByteArray(R"({"mode":"x","minutes":5})"),
                       true},
        UnreadableCase{"bothUnreadable", QByteArray("["), QByteArray("{"), false}),
    [](const ::testing::TestParamInfo<UnreadableCase>& info) { return info.param.what; });

} // namespace
} // namespace lullwick
