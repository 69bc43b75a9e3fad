// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateSessionBus.h"

#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <ui/system/BusNames.h>

using namespace lullwick;

namespace {

// Stands in for the Lullwick that runs and counts what it is asked.
class CountingLullwick : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.lullwick.Lullwick")
public:
    // The calls in the order they arrived, written as the method's name and, where it takes a
    // parameter, a colon and the argument. Tests compare the whole list, so an extra or repeated
    // call fails them as well as a missing one.
    QStringList calls;

public slots:
    void ShowSettings(const QString& tab) { calls << QStringLiteral("ShowSettings:") + tab; }
    // The bool is formatted as a number: true is recorded as "SetEnabled:1" and false as
    // "SetEnabled:0".
    void SetEnabled(bool on) { calls << QStringLiteral("SetEnabled:%1").arg(on); }
    void Pause(const QString& length) { calls << QStringLiteral("Pause:") + length; }
    void Resume() { calls << QStringLiteral("Resume"); }
    // The returned text travels back as the D-Bus reply. The tool adds a line break when it prints
    // it, so the status row expects "Tidying 2 apps\n".
    QString Status() {
        calls << QStringLiteral("Status");
        return QStringLiteral("Tidying 2 apps");
    }
};

// What one run of the tool left behind. The exit code stays -1 when the process did not start, ran
// out of time or crashed, so such a run cannot pass for one that ended with 0, 1 or 2.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

class CommandLineToolTest : public QObject {
    Q_OBJECT
private:
    // Made anew for each test, so a service name taken in one test is not seen in the next.
    std::unique_ptr<PrivateSessionBus> bus_;
    // Serves as the home folder of the started program. Resetting the pointer deletes the folder
    // with what the program wrote there.
    std::unique_ptr<QTemporaryDir> home_;

    // Starts from the variables of the test's own environment and replaces those that would lead
    // the program to the user's bus, display or settings. It reads bus_ and home_, so it can be
    // called only between init() and cleanup().
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_->address());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), home_->path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_->filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home_->filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_->filePath(QStringLiteral("run")));
        // The tests compare English messages. LANGUAGE, LC_ALL and LC_MESSAGES would take
        // precedence over LANG, so they have to go for this value to count.
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.remove(QStringLiteral("LANGUAGE"));
        env.remove(QStringLiteral("LC_ALL"));
        env.remove(QStringLiteral("LC_MESSAGES"));
        return env;
    }

    // Runs lullwick to its end, with the event loop turning so that the counting stand-in
    // answers.
    Run lullwick(const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral(LULLWICK_BINARY), arguments);
        // The default Run carries exit code -1, so a tool that cannot be started fails the
        // caller's comparison.
        if (!process.waitForStarted(10000)) {
            return {};
        }
        QDeadlineTimer deadline(30000);
        while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            process.waitForFinished(20);
        }
        if (process.state() != QProcess::NotRunning) {
            // Wait after killing, so that the process is gone before the QProcess that owns it is
            // destroyed.
            process.kill();
            process.waitForFinished(10000);
            return {};
        }
        // The exit code means something only after a normal exit; a crash is turned into -1.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

private slots:
    void init() {
        bus_ = std::make_unique<PrivateSessionBus>();
        // A failure in init() makes QTest skip the test function, so the tests can rely on a bus
        // with an address.
        QVERIFY2(!bus_->address().isEmpty(), "dbus-daemon did not start");
        home_ = std::make_unique<QTemporaryDir>();
        // Only "run" is created beforehand. The "config" folder is left out on purpose of being
        // noticed: some tests check that the tool has not made it.
        QVERIFY(QDir(home_->path()).mkpath(QStringLiteral("run")));
        // The XDG rules ask for a runtime folder that its owner alone can enter, read and write,
        // which is mode 0700.
        QFile::setPermissions(home_->filePath(QStringLiteral("run")), QFileDevice::ReadOwner |
                                                                          QFileDevice::WriteOwner |
                                                                          QFileDevice::ExeOwner);
    }
    void cleanup() {
        bus_.reset();
        home_.reset();
    }

    // Help and version print and end; the Lullwick that runs hears nothing of it.
    void helpAndVersionLeaveTheRunningOneAlone_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("printed");
        QTest::newRow("--help") << QStringList{"--help"} << "Usage: lullwick [OPTION]\n";
        QTest::newRow("-h") << QStringList{"-h"} << "Usage: lullwick [OPTION]\n";
        QTest::newRow("--version") << QStringList{"--version"} << "Lullwick ";
        QTest::newRow("help beside a request")
            << QStringList{"--status", "--help"} << "Usage: lullwick [OPTION]\n";
    }
    void helpAndVersionLeaveTheRunningOneAlone() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, printed);
        CountingLullwick running;
        QDBusConnection connection = bus_->connect();
        // Owning the service name is what makes the tool see a Lullwick that runs. The name
        // belongs to this connection on the private bus, not to the user's session.
        QVERIFY(connection.registerService(BusNames::service));
        QVERIFY(
            connection.registerObject(BusNames::path, &running, QDBusConnection::ExportAllSlots));
        const Run run = lullwick(arguments);
        QCOMPARE(run.exitCode, 0);
        // Only the beginning is compared, so the rows need not repeat the list of options or the
        // version number.
        QVERIFY2(run.out.startsWith(printed), qPrintable(run.out));
        QCOMPARE(run.err, QString());
        QCOMPARE(running.calls, QStringList());
        // Nothing was left on the bus or in the settings folder either.
        QVERIFY(!QFile::exists(home_->filePath(QStringLiteral("config"))));
    }

    void requestsReachTheRunningOne_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("printed");
        QTest::newRow("status") << QStringList{"--status"} << "Status"
                                << "Tidying 2 apps\n";
        QTest::newRow("settings") << QStringList{"--settings"} << "ShowSettings:"
                                  << "";
        // The tab travels as the word the user typed; without one the argument is an empty string,
        // as in the row above.
        QTest::newRow("settings tab") << QStringList{"--settings=about"} << "ShowSettings:about"
                                      << "";
        QTest::newRow("enable") << QStringList{"--enable"} << "SetEnabled:1"
                                << "";
        QTest::newRow("disable") << QStringList{"--disable"} << "SetEnabled:0"
                                 << "";
        // The length is sent as its word and not as a number of minutes, which leaves it to the
        // receiver to work out when the pause ends.
        QTest::newRow("pause") << QStringList{"--pause", "tomorrow"} << "Pause:tomorrow"
                               << "";
        QTest::newRow("resume") << QStringList{"--resume"} << "Resume"
                                << "";
        // A plain start while one runs asks it to show its settings.
        QTest::newRow("plain start") << QStringList{} << "ShowSettings:"
                                     << "";
    }
    void requestsReachTheRunningOne() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, call);
        QFETCH(QString, printed);
        CountingLullwick running;
        QDBusConnection connection = bus_->connect();
        QVERIFY(connection.registerService(BusNames::service));
        QVERIFY(
            connection.registerObject(BusNames::path, &running, QDBusConnection::ExportAllSlots));
        const Run run = lullwick(arguments);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, printed);
        // The list must hold exactly this one call, so a tool that also asked for the status or
        // sent its request twice would fail here.
        QCOMPARE(running.calls, QStringList{call});
    }

    void badOptionsExitWithTwo_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown") << QStringList{"--frobnicate"}
                                 << "lullwick: unknown option “--frobnicate”\n"
                                    "Try “lullwick --help” for the options.\n";
        QTest::newRow("bad length") << QStringList{"--pause=forever"}
                                    << "lullwick: “forever” is not a pause length; choose "
                                       "15m, 1h, 3h or tomorrow\n"
                                       "Try “lullwick --help” for the options.\n";
    }
    void badOptionsExitWithTwo() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Run run = lullwick(arguments);
        // Exit code 2 sets a wrong command line apart from 1, which the tests below expect for a
        // request that was understood but could not be carried out.
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err, message);
    }

    void aRequestWithoutARunningLullwickFails() {
        // The bus is there, but nobody owns the service name on it, so the tool has to report this
        // itself instead of starting a Lullwick to answer.
        const Run run = lullwick({QStringLiteral("--status")});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, QStringLiteral("lullwick: Lullwick is not running\n"));
        QVERIFY(!QFile::exists(home_->filePath(QStringLiteral("config"))));
    }

    // The real program takes the name and answers for its menu.
    void theProgramAnswersOnTheBus() {
        QProcess program;
        // The program gets the same private bus and home folder as the tool runs below, which is
        // how they find each other.
        program.setProcessEnvironment(environment());
        program.start(QStringLiteral(LULLWICK_BINARY), {});
        QVERIFY(program.waitForStarted(10000));
        QDBusConnection watcher = bus_->connect();
        QTRY_VERIFY2_WITH_TIMEOUT(
            watcher.interface()->isServiceRegistered(BusNames::service).value(),
            "Lullwick did not take its bus name", 30000);
        // The name comes just before the object; a status answers once both are there.
        Run status;
        // Each try starts the tool again. The assignment inside the condition keeps the result of
        // the latest try, so its output can be checked after the wait.
        QTRY_VERIFY_WITH_TIMEOUT((status = lullwick({"--status"})).exitCode == 0, 30000);
        // What it says first depends on what this desktop lets it see; the states below come
        // before that.
        QVERIFY(status.out.endsWith(u'\n') && status.out.size() > 1);
        QCOMPARE(lullwick({"--disable"}).exitCode, 0);
        QCOMPARE(lullwick({"--status"}).out, QStringLiteral("Lullwick is off\n"));
        // The refusal comes from the running program: the request reached it, but there is nothing
        // to pause while tidying is off. The tool passes the message on to standard error and ends
        // with 1.
        const Run refused = lullwick({"--pause=15m"});
        QCOMPARE(refused.exitCode, 1);
        QCOMPARE(refused.err,
                 QStringLiteral("lullwick: Tidying is off; there is nothing to pause.\n"));
        // Tidying has to be on again first, or the pause would be refused as it was just above.
        QCOMPARE(lullwick({"--enable"}).exitCode, 0);
        QCOMPARE(lullwick({"--pause=1h"}).exitCode, 0);
        // The time that follows depends on the clock, so only the start of the line is compared.
        QVERIFY(lullwick({"--status"}).out.startsWith(QStringLiteral("Paused until ")));
        QCOMPARE(lullwick({"--resume"}).exitCode, 0);
        // The desktop is read a moment after the icon shows, so what the first status said
        // about it may have changed since; the pause must be gone.
        const QString resumed = lullwick({"--status"}).out;
        QVERIFY2(!resumed.startsWith(QStringLiteral("Paused until ")) &&
                     resumed != QStringLiteral("Lullwick is off\n") && resumed.endsWith(u'\n'),
                 qPrintable(resumed));
        // On Linux this sends SIGTERM, which asks the program to quit; the next line gives it 30
        // seconds to do so.
        program.terminate();
        QVERIFY(program.waitForFinished(30000));
    }
};

QTEST_GUILESS_MAIN(CommandLineToolTest)
#include "test_CommandLineTool.moc"
