// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <ui/general/GeneralView.h>
#include <ui/system/DesktopExec.h>
#include <ui/system/XdgLoginItemService.h>
#include <unistd.h>

using namespace lullwick;
using Status = LoginItemService::Status;

namespace {

// Checks a login item service against real files: the desktop entry it writes under autostart in a
// temporary config folder, and the executables such an entry may name. Each test builds a service
// from the config folder and a program path, then reads back status(), the result of
// registerItem() or unregisterItem(), or the entry's text. The two temporary folders are shared by
// the tests, and init() removes the autostart folder before each test and data row. PATH and
// folder permissions are changed for some cases and put back before the result is checked.
QString readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Creates missing parent folders and replaces what the file held, since WriteOnly truncates. A
// failing QVERIFY returns without a value, so this must stay void; a failed open marks the test as
// failed but ends only this helper.
void writeFile(const QString& path, const QByteArray& contents) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// Gives what follows the five characters of the first Exec= line, still quoted and escaped, so
// callers can check the raw form or pass it to DesktopExec::decode(). Groups are not looked at,
// and an entry without such a line gives a null string.
QString execLine(const QString& entry) {
    for (const QString& line : entry.split(u'\n')) {
        if (line.startsWith(QStringLiteral("Exec="))) {
            return line.mid(5);
        }
    }
    return {};
}

} // namespace

class LoginItemTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir configHome_;
    // Keeps its files between tests, unlike the autostart folder, so a name used again, such as
    // lw, is rewritten in place.
    QTemporaryDir programs_;

    // An executable file standing in for Lullwick, named as the test wants.
    QString makeExecutable(const QString& name) {
        // The name may hold slashes, as in bin/lullwick, so the parent folder has to be made
        // first.
        const QString path = programs_.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            return {};
        }
        file.write("#!/bin/sh\n");
        file.close();
        // A newly created file has no execute bit, so it is added here for the owner.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

private slots:
    void init() {
        QVERIFY(configHome_.isValid());
        QDir(configHome_.filePath(QStringLiteral("autostart"))).removeRecursively();
    }

    void registerAndUnregister() {
        XdgLoginItemService service(configHome_.path(), makeExecutable(QStringLiteral("lw")));
        // Status goes from notRegistered to enabled and back, and the file's existence is checked
        // alongside so that the two cannot disagree unnoticed. std::nullopt from either call means
        // success; a failure carries a message.
        QCOMPARE(service.status(), Status::notRegistered);
        QCOMPARE(service.registerItem(), std::nullopt);
        QCOMPARE(service.status(), Status::enabled);
        QCOMPARE(service.entryPath(),
                 configHome_.path() + QStringLiteral("/autostart/app.lullwick.Lullwick.desktop"));
        QVERIFY(QFile::exists(service.entryPath()));
        QCOMPARE(service.unregisterItem(), std::nullopt);
        QCOMPARE(service.status(), Status::notRegistered);
        QVERIFY(!QFile::exists(service.entryPath()));
        // Unregistering twice is no failure.
        QCOMPARE(service.unregisterItem(), std::nullopt);
    }

    // Each row pairs a path with the end of the Exec value it must produce. Special characters are
    // escaped twice, first inside the double quotes and then as a desktop entry string, where each
    // backslash from the first step is doubled.
    void execStartsExactlyThisProgram_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expectedTail");
        // The tail has no closing quote, so a path without special characters must stay unquoted.
        // This also relies on the temporary folder's own path having none.
        QTest::newRow("plain") << QStringLiteral("lullwick") << QStringLiteral("/lullwick");
        QTest::newRow("space") << QStringLiteral("My Apps/lullwick")
                               << QStringLiteral("/My Apps/lullwick\"");
        // A double quote becomes \" in the first step and \\" in the second.
        QTest::newRow("double quote") << QStringLiteral("say \"hi\"/lullwick")
                                      << QStringLiteral("/say \\\\\"hi\\\\\"/lullwick\"");
        QTest::newRow("dollar and backtick") << QStringLiteral("$HOME`x`/lullwick")
                                             << QStringLiteral("/\\\\$HOME\\\\`x\\\\`/lullwick\"");
        // One backslash becomes two inside the quotes, then four in the file.
        QTest::newRow("backslash")
            << QStringLiteral("a\\b/lullwick") << QStringLiteral("/a\\\\\\\\b/lullwick\"");
        // A percent sign starts a field code in Exec, so a literal one is doubled. On its own it
        // does not call for quotes.
        QTest::newRow("percent") << QStringLiteral("100%/lullwick")
                                 << QStringLiteral("/100%%/lullwick");
        // A single quote forces double quotes around the path but needs no backslash of its own.
        QTest::newRow("single quote")
            << QStringLiteral("it's/lullwick") << QStringLiteral("/it's/lullwick\"");
    }
    void execStartsExactlyThisProgram() {
        QFETCH(QString, name);
        QFETCH(QString, expectedTail);
        const QString program = makeExecutable(name);
        XdgLoginItemService service(configHome_.path(), program);
        QCOMPARE(service.registerItem(), std::nullopt);
        const QString exec = execLine(readAll(service.entryPath()));
        // Only the end is compared because the temporary folder's name differs from run to run.
        // The decode() check after it covers the full path and shows that it is one single
        // argument.
        QVERIFY2(exec.endsWith(expectedTail), qPrintable(exec));
        QCOMPARE(DesktopExec::decode(exec), QStringList{program});
        QCOMPARE(service.status(), Status::enabled);

        const QString validator =
            QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        // findExecutable() gives an empty string where the validator is not installed, and the
        // test then passes without this extra check.
        if (!validator.isEmpty()) {
            QProcess check;
            check.start(validator, {service.entryPath()});
            // This is false for a process that could not start as well as for one still running
            // after ten seconds, so exitCode() is read only after a finished run.
            QVERIFY(check.waitForFinished(10000));
            QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput().constData());
        }
    }

    // extraLine is appended to a freshly registered entry, so it counts towards the last group in
    // the file unless it opens a group itself.
    void userSwitchedOffEntryIsNotEnabled_data() {
        QTest::addColumn<QByteArray>("extraLine");
        QTest::addColumn<int>("expected");
        QTest::newRow("hidden") << QByteArray("Hidden=true\n") << int(Status::notRegistered);
        QTest::newRow("gnome switch off")
            << QByteArray("X-GNOME-Autostart-enabled=false\n") << int(Status::notRegistered);
        QTest::newRow("hidden false") << QByteArray("Hidden=false\n") << int(Status::enabled);
        // Hidden=true belongs to the other group here, so it must not switch off the entry itself.
        QTest::newRow("another program")
            << QByteArray("[Other Group]\nHidden=true\n") << int(Status::enabled);
    }
    void userSwitchedOffEntryIsNotEnabled() {
        QFETCH(QByteArray, extraLine);
        QFETCH(int, expected);
        XdgLoginItemService service(configHome_.path(), makeExecutable(QStringLiteral("lw")));
        QCOMPARE(service.registerItem(), std::nullopt);
        // Desktops switch the entry off by editing its keys in place.
        QString entry = readAll(service.entryPath());
        // The enabled key is taken out first so that the row's own X-GNOME-Autostart-enabled=false
        // does not become a second, conflicting copy of it.
        entry.remove(QStringLiteral("X-GNOME-Autostart-enabled=true\n"));
        writeFile(service.entryPath(), entry.toUtf8() + extraLine);
        QCOMPARE(int(service.status()), expected);
        // Turning it on again makes it start once more.
        QCOMPARE(service.registerItem(), std::nullopt);
        QCOMPARE(service.status(), Status::enabled);
    }

    // A foreign entry at the service's own path reads as notRegistered, and unregistering then
    // reports success without deleting it. The contents are compared in full, which catches even a
    // rewrite that keeps the meaning.
    void someoneElsesEntryIsLeftAlone() {
        XdgLoginItemService service(configHome_.path(), makeExecutable(QStringLiteral("lw")));
        const QByteArray foreign =
            "[Desktop Entry]\nType=Application\nName=Other\nExec=other-tool\n";
        writeFile(service.entryPath(), foreign);
        QCOMPARE(service.status(), Status::notRegistered);
        QCOMPARE(service.unregisterItem(), std::nullopt);
        QCOMPARE(readAll(service.entryPath()).toUtf8(), foreign);
    }

    // The user's own entry of the same name may start Lullwick in a way of their own.
    void registeringNeverOverwritesSomeoneElsesEntry_data() {
        QTest::addColumn<QByteArray>("foreign");
        // The program started here is env, and lullwick is only its argument, so the entry counts
        // as foreign even though it ends up starting Lullwick.
        QTest::newRow("wrapped in env")
            << QByteArray("[Desktop Entry]\nType=Application\nName=Lullwick\n"
                          "Exec=env QT_SCALE_FACTOR=2 lullwick\n");
        QTest::newRow("other program")
            << QByteArray("[Desktop Entry]\nType=Application\nName=Other\nExec=other-tool\n");
        QTest::newRow("no exec") << QByteArray("[Desktop Entry]\nType=Application\nName=X\n");
        // There is no group header and Exec has no equals sign. Text that is not a valid entry is
        // still the user's file and must not be taken for a free slot.
        QTest::newRow("not a desktop entry") << QByteArray("no groups at all\nExec\n");
    }
    void registeringNeverOverwritesSomeoneElsesEntry() {
        QFETCH(QByteArray, foreign);
        XdgLoginItemService service(configHome_.path(), makeExecutable(QStringLiteral("lw")));
        writeFile(service.entryPath(), foreign);
        const auto failure = service.registerItem();
        QVERIFY(failure.has_value());
        // The message must hold the entry's path, which tells the user which file blocks
        // registration.
        QVERIFY2(failure->contains(service.entryPath()), qPrintable(*failure));
        QCOMPARE(readAll(service.entryPath()).toUtf8(), foreign);
        QCOMPARE(service.status(), Status::notRegistered);
    }

    // A bare name in Exec is looked up on PATH, so the test points PATH at a folder with a
    // runnable lullwick. That file is not the service's own lw, so another copy of the program
    // counts too.
    void installedEntryCopiedByTheUserCounts() {
        XdgLoginItemService service(configHome_.path(), makeExecutable(QStringLiteral("lw")));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFileInfo(makeExecutable(QStringLiteral("bin/lullwick"))).path().toUtf8());
        writeFile(service.entryPath(),
                  "[Desktop Entry]\nType=Application\nName=Lullwick\nExec=lullwick\n");
        const Status status = service.status();
        // PATH belongs to the whole process and a failing QCOMPARE returns at once, so it is
        // restored before the comparison.
        qputenv("PATH", path);
        QCOMPARE(status, Status::enabled);
    }

    // An entry left by a build that has gone away would start nothing at login.
    void entryOfALullwickThatIsGoneIsNotEnabledAndIsRewritten_data() {
        // program is what Exec names, present is the file to create in the case's folder, empty
        // for none, and runnable decides whether that file gets the execute bit.
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("present");
        QTest::addColumn<bool>("runnable");
        QTest::addColumn<int>("expected");
        const QString old = QStringLiteral("old-build/lullwick");
        const QString oldProgram = QStringLiteral("@/old-build/lullwick");
        QTest::newRow("old build folder")
            << oldProgram << QString() << false << int(Status::notRegistered);
        QTest::newRow("not runnable") << oldProgram << old << false << int(Status::notRegistered);
        QTest::newRow("another build") << oldProgram << old << true << int(Status::enabled);
        QTest::newRow("bare name, not on PATH")
            << QStringLiteral("lullwick") << QString() << false << int(Status::notRegistered);
        QTest::newRow("bare name on PATH")
            << QStringLiteral("lullwick") << QStringLiteral("bin/lullwick") << true
            << int(Status::enabled);
        QTest::newRow("relative path")
            << QStringLiteral("./lullwick") << QString() << false << int(Status::notRegistered);
        // The file name is link, not lullwick, so what makes the entry count is the target, which
        // is this service's own program.
        QTest::newRow("link to this program")
            << QStringLiteral("@/link") << QStringLiteral("link") << true << int(Status::enabled);
    }
    void entryOfALullwickThatIsGoneIsNotEnabledAndIsRewritten() {
        QFETCH(QString, program);
        QFETCH(QString, present);
        QFETCH(bool, runnable);
        QFETCH(int, expected);
        const QString self = makeExecutable(QStringLiteral("lw"));
        XdgLoginItemService service(configHome_.path(), self);
        QTemporaryDir place;
        // bin is made even when it stays empty, so PATH names a real folder that holds no
        // lullwick.
        QVERIFY(QDir().mkpath(place.filePath(QStringLiteral("bin"))));
        if (present == QStringLiteral("link")) {
            QVERIFY(QFile::link(self, place.filePath(present)));
        } else if (!present.isEmpty()) {
            QVERIFY(QDir().mkpath(QFileInfo(place.filePath(present)).path()));
            writeFile(place.filePath(present), "#!/bin/sh\n");
            QFile::setPermissions(place.filePath(present),
                                  runnable ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner);
        }
        // "@/" stands for the folder made for this case.
        const QString exec =
            program.startsWith(QStringLiteral("@/")) ? place.filePath(program.mid(2)) : program;
        writeFile(service.entryPath(), "[Desktop Entry]\nType=Application\nName=Lullwick\nExec=" +
                                           DesktopExec::encode({exec}).toUtf8() + "\n");
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", place.filePath(QStringLiteral("bin")).toUtf8());
        const Status before = service.status();
        qputenv("PATH", path);
        QCOMPARE(int(before), expected);

        // It is Lullwick's own, so turning Open at Login on points it at this program.
        QCOMPARE(service.registerItem(), std::nullopt);
        // notRegistered alone does not tell a stale entry from a foreign one, but the successful
        // registerItem() does, since it refuses foreign entries. Entries that were already enabled
        // are rewritten too: the "another build" and "link to this program" rows must also end up
        // naming self.
        QCOMPARE(DesktopExec::decode(execLine(readAll(service.entryPath()))), QStringList{self});
        QCOMPARE(service.status(), Status::enabled);
    }

    // notFound speaks of the service's own program, not of the entry. Registering must then fail
    // and leave no entry behind that would start nothing.
    void missingExecutableIsNotFound() {
        XdgLoginItemService service(configHome_.path(), programs_.filePath(QStringLiteral("gone")));
        QCOMPARE(service.status(), Status::notFound);
        QVERIFY(service.registerItem().has_value());
        QVERIFY(!QFile::exists(service.entryPath()));
    }

    void unwritableFolderFails() {
        XdgLoginItemService service(configHome_.path(), makeExecutable(QStringLiteral("lw")));
        // A file where the folder should be fails for root as well.
        writeFile(configHome_.filePath(QStringLiteral("autostart")), "not a folder");
        QVERIFY(service.registerItem().has_value());
        QCOMPARE(service.status(), Status::notRegistered);
        // The folder removal in init() leaves a plain file of that name in place, so it is removed
        // here for the tests that follow.
        QFile::remove(configHome_.filePath(QStringLiteral("autostart")));
    }

    void readOnlyFolderFails() {
        if (geteuid() == 0) {
            QSKIP("root writes into read-only folders");
        }
        XdgLoginItemService service(configHome_.path(), makeExecutable(QStringLiteral("lw")));
        const QString folder = configHome_.filePath(QStringLiteral("autostart"));
        QVERIFY(QDir().mkpath(folder));
        // Read and execute still let the folder be listed and entered; what is denied is creating
        // a file in it.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        const auto failure = service.registerItem();
        // Permissions are put back before the checks, because a failing one returns at once and
        // would leave the folder read-only.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(failure.has_value());
        QCOMPARE(service.status(), Status::notRegistered);
    }
};

// Creates a QCoreApplication and no GUI, so these tests run without a display.
QTEST_GUILESS_MAIN(LoginItemTest)
#include "test_LoginItem.moc"
