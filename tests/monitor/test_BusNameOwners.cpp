// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildProcess.h"
#include "Wait.h"
#include "monitor/workspace/process/BusNameOwners.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

using namespace lullwick;
using namespace lullwick::test;

namespace {

// Readable failures.
std::string joined(const QStringList& names) {
    return names.join(QStringLiteral(", ")).toStdString();
}

/// A private session bus for one test, its address, and a connection of the test's own.
class BusNameOwnersTest : public ::testing::Test {
protected:
    // Brings up the parts in the order they depend on each other: the application object, the
    // daemon, its address, then the connection. A failed step ends SetUp, and the test body is
    // skipped.
    void SetUp() override {
        ensureCoreApplication();
        ASSERT_TRUE(dir_.isValid());
        // Without forking, the daemon stays the direct child that this fixture can watch and stop.
        // It prints its address to standard output, where the next step picks it up.
        daemon_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--print-address=1",
                                     "--address=unix:dir=" + dir_.path().toStdString()},
            std::vector<std::string>{});
        ASSERT_TRUE(daemon_->isRunning()) << "dbus-daemon could not be started";
        ASSERT_TRUE(waitUntil([&] { return daemon_->hasOutputLine("unix:"); },
                              "the private bus to print its address"));
        // The text after the prefix is returned without it, so the prefix is put back to form a
        // usable address.
        address_ = QString::fromStdString("unix:" + daemon_->outputAfter("unix:"));
        // Qt keeps connections by name for the whole process. The fixture's own pointer keeps the
        // name apart from that of any other fixture alive at the time.
        connectionName_ = QStringLiteral("test-%1").arg(reinterpret_cast<quintptr>(this));
        bus_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address_, connectionName_));
        ASSERT_TRUE(bus_->isConnected()) << bus_->lastError().message().toStdString();
    }
    // Takes things down in reverse. The connection closes only when its last handle is gone, so
    // owners_ and bus_ are dropped before disconnectFromBus(), and the daemon ends last so that
    // nobody loses the bus while using it. Resetting an empty pointer does nothing, so this also
    // works after a failed SetUp.
    void TearDown() override {
        owners_.reset();
        owner_.reset();
        bus_.reset();
        QDBusConnection::disconnectFromBus(connectionName_);
        daemon_.reset();
    }

    /// A process of its own that owns `names`.
    ::testing::AssertionResult startOwner(const std::vector<std::string>& names) {
        // The helper program takes the bus address first and then the names to own. Waiting for
        // its "owned" line means that the names are taken when this returns.
        std::vector<std::string> argv{LULLWICK_BUS_NAME_OWNER, address_.toStdString()};
        argv.insert(argv.end(), names.begin(), names.end());
        owner_ = std::make_unique<ChildProcess>(argv, std::vector<std::string>{});
        return waitUntil([&] { return owner_->hasOutputLine("owned"); },
                         "the owner process to own its names");
    }
    ::testing::AssertionResult ownerDoes(const std::string& command) {
        // The helper reads commands from its input and answers "done" with the command repeated,
        // so a test goes on only after the bus has handled the change.
        if (!owner_->send(command)) {
            return ::testing::AssertionFailure() << "the owner no longer reads";
        }
        return waitUntil([&] { return owner_->hasOutputLine("done " + command); },
                         "the owner to " + command);
    }
    // Built at the first call, so a test decides by its order what it examines: names taken before
    // that call must be found, and later ones must be followed.
    BusNameOwners& owners() {
        if (!owners_) {
            owners_ = std::make_unique<BusNameOwners>(*bus_);
        }
        return *owners_;
    }
    ::testing::AssertionResult waitForNames(qint32 pid, const QStringList& expected,
                                            const std::string& what) {
        // Settled and equal must hold together, since a list may match by chance while answers are
        // still on their way. On a timeout the names last seen go into the message.
        return waitUntil(
            [&] { return !owners().isSettling() && owners().namesOf(pid) == expected; }, what,
            kDefaultDeadline, [&] { return "names seen: " + joined(owners().namesOf(pid)); });
    }

    QTemporaryDir dir_;
    std::unique_ptr<ChildProcess> daemon_;
    QString address_;
    QString connectionName_;
    std::unique_ptr<QDBusConnection> bus_;
    std::unique_ptr<ChildProcess> owner_;
    std::unique_ptr<BusNameOwners> owners_;
};

TEST_F(BusNameOwnersTest, KnowsTheNamesOwnedBeforeItStarted) {
    // Runs before anything calls owners(), so both names exist before the object under test does.
    ASSERT_TRUE(startOwner({"org.xfce.mousepad", "org.example.Second"}));
    ASSERT_TRUE(bus_->registerService(QStringLiteral("org.example.Tester")));
    // The names were passed in the other order, so the result is sorted. Nothing else is listed,
    // so the bus's own unique connection names are left out.
    EXPECT_TRUE(waitForNames(owner_->pid(), {"org.example.Second", "org.xfce.mousepad"},
                             "the owner's two names, sorted"));
    // The test process is found under its own process ID through the name it registered on bus_.
    EXPECT_EQ(owners().namesOf(getpid()), QStringList{"org.example.Tester"});
    EXPECT_TRUE(owners().namesOf(-1).isEmpty());
}

TEST_F(BusNameOwnersTest, FollowsNamesTakenAndGivenUp) {
    // Creates the object while the bus has no helper yet, so everything below has to reach it as a
    // change.
    owners();
    ASSERT_TRUE(startOwner({"org.example.First"}));
    ASSERT_TRUE(waitForNames(owner_->pid(), {"org.example.First"}, "a name taken after start"));
    int changes = 0;
    // Connected after the first name has settled, so that name is not counted.
    QObject::connect(&owners(), &BusNameOwners::changed, [&] { ++changes; });
    ASSERT_TRUE(ownerDoes("own org.example.Later"));
    EXPECT_TRUE(
        waitForNames(owner_->pid(), {"org.example.First", "org.example.Later"}, "a second name"));
    ASSERT_TRUE(ownerDoes("release org.example.First"));
    EXPECT_TRUE(waitForNames(owner_->pid(), {"org.example.Later"}, "the given-up name to go"));
    // One change at least for the name taken and one for the name released; more are allowed.
    EXPECT_GE(changes, 2);

    // The name passes to another process: it is the new owner's, never both.
    ASSERT_TRUE(ownerDoes("release org.example.Later"));
    ASSERT_TRUE(waitForNames(owner_->pid(), {}, "no name left"));
    ASSERT_TRUE(bus_->registerService(QStringLiteral("org.example.Later")));
    EXPECT_TRUE(waitForNames(getpid(), {"org.example.Later"}, "the name under its new owner"));
    // The helper is still running and connected, so its empty list comes from the release and not
    // from its end.
    EXPECT_TRUE(owners().namesOf(owner_->pid()).isEmpty());
}

TEST_F(BusNameOwnersTest, AProcessThatLeavesTheBusOwnsNothing) {
    ASSERT_TRUE(startOwner({"org.example.Leaving"}));
    // Kept before the stop, so that the question afterwards is about the very process that ended.
    const qint32 pid = owner_->pid();
    ASSERT_TRUE(waitForNames(pid, {"org.example.Leaving"}, "the name"));
    // The process ends without releasing its name. The bus withdraws it when the connection drops,
    // and that has to arrive here as well.
    owner_->stop();
    EXPECT_TRUE(waitForNames(pid, {}, "the names of the ended process to go"));
}

// Without a bus there is nothing to wait for, so the object must report itself settled, or a
// caller waiting for that would never go on.
TEST(BusNameOwnersWithoutBus, IsEmptyAndSettled) {
    ensureCoreApplication();
    // Nothing listens at this path, so the result is a connection object that is not connected.
    const QDBusConnection none =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), "none");
    ASSERT_FALSE(none.isConnected());
    BusNameOwners owners(none);
    EXPECT_FALSE(owners.isSettling());
    EXPECT_TRUE(owners.namesOf(getpid()).isEmpty());
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

} // namespace
