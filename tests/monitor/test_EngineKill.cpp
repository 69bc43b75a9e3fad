// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AppRuleStoredForm.h"
#include "core/RizuLogStoredForm.h"
#include "monitor/defaults/QSettingsDefaultsStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace lullwick {
namespace {

// Starts a separate driver program on a settings file in a temporary folder, kills it without
// warning and reads back what it had stored. The file path is what links the processes: runAndKill
// hands it to the driver, and storedLog and storedRules each open the file afresh afterwards. The
// test runs the driver twice on the same file, so the second run starts from what the first one
// left behind, and the order of the two runs matters.
class EngineKill : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_EngineKill";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr) {
            // Left for the process to end: Qt's globals are gone by static destruction time.
            new QCoreApplication(argc, argv);
        }
    }

    QTemporaryDir folder;
    // Built from folder, so it must stay declared below it: members are initialised in declaration
    // order.
    QString file = folder.filePath("Lullwick.conf");

    // Runs the driver until it reports ready, then kills it with SIGKILL.
    QString runAndKill(const QString& mode) {
        QProcess driver;
        driver.start(QStringLiteral(ENGINE_DRIVER), {file, mode});
        EXPECT_TRUE(driver.waitForStarted(5000)) << "the driver did not start";
        QByteArray output;
        QDeadlineTimer deadline(10'000);
        // The line may arrive in pieces, so output is collected until a newline shows up. A driver
        // that exits early or ten seconds without a full line also end the loop.
        while (!output.contains('\n') && !deadline.hasExpired() &&
               driver.state() == QProcess::Running) {
            driver.waitForReadyRead(
                static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
            output += driver.readAllStandardOutput();
        }
        EXPECT_TRUE(output.startsWith("ready"))
            << "the driver did not get ready: " << output.data();
        driver.kill();
        EXPECT_TRUE(driver.waitForFinished(5000));
        // QProcess reports an end by SIGKILL as CrashExit. A driver that had finished by itself
        // would give NormalExit, so this shows that the kill is what ended it.
        EXPECT_EQ(driver.exitStatus(), QProcess::CrashExit);
        return QString::fromUtf8(output).trimmed();
    }

    RizuLog storedLog() {
        QSettingsDefaultsStore store(file);
        auto log = StoredForm<RizuLog>::decode(store.object("rizuLog").toByteArray().toStdString());
        EXPECT_TRUE(log.ok()) << "the stored log does not read";
        // An unreadable log has already failed the test; the empty one returned here lets the
        // caller go on to its size check.
        return log.ok() ? log.value() : RizuLog{};
    }

    std::vector<AppRule> storedRules() {
        QSettingsDefaultsStore store(file);
        auto rules = StoredForm<std::vector<AppRule>>::decode(
            store.object("rules").toByteArray().toStdString());
        EXPECT_TRUE(rules.ok()) << "the stored rules do not read";
        return rules.ok() ? rules.value() : std::vector<AppRule>{};
    }
};

int count(const RizuLog& log, RizuOutcome outcome) {
    return static_cast<int>(
        std::count_if(log.entries.begin(), log.entries.end(),
                      [&](const auto& entry) { return entry.outcome == outcome; }));
}

TEST_F(EngineKill, EveryWrittenEntryAndTheRulesSurviveAndPendingOnesReadUnchecked) {
    EXPECT_EQ(runAndKill("act"), QStringLiteral("ready entries=5 pending=3 waiting=5"));

    const std::vector<AppRule> rules{
        AppRule("org.driver.*", "Driver apps", AppRule::Action::quit, 1),
        AppRule("org.driver.Keep", "Keep", AppRule::Action::never, 5)};
    const RizuLog killed = storedLog();
    ASSERT_EQ(killed.entries.size(), 5U);
    // 3 pending and 2 quit make up all 5 entries, so no other outcome can be among them.
    EXPECT_EQ(count(killed, RizuOutcome::pending()), 3);
    EXPECT_EQ(count(killed, RizuOutcome::quit()), 2);
    EXPECT_EQ(killed.freed.bytes, 3000U);
    EXPECT_EQ(storedRules(), rules);

    EXPECT_EQ(runAndKill("restart"), QStringLiteral("ready entries=5 pending=0 waiting=0"));
    const RizuLog restarted = storedLog();
    ASSERT_EQ(restarted.entries.size(), 5U);
    EXPECT_EQ(count(restarted, RizuOutcome::unchecked()), 3);
    EXPECT_EQ(count(restarted, RizuOutcome::quit()), 2);
    // Compared by index, so the restart must keep the order of the entries as well as their
    // contents.
    for (std::size_t i = 0; i < killed.entries.size(); ++i) {
        EXPECT_EQ(restarted.entries[i].id, killed.entries[i].id);
        EXPECT_EQ(restarted.entries[i].memoryBytes, killed.entries[i].memoryBytes);
    }
    // Turning the 3 pending entries into unchecked ones must add nothing to the 3000 bytes counted
    // before the kill.
    EXPECT_EQ(restarted.freed, killed.freed);
    EXPECT_EQ(storedRules(), rules);
}

} // namespace
} // namespace lullwick
