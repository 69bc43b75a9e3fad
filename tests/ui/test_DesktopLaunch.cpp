// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <ui/system/DesktopAppLauncher.h>
#include <ui/system/DesktopExec.h>

using namespace lullwick;

// Checks how a desktop entry becomes a running program: first how an Exec line is split into
// arguments, then real starts through the launcher, then the results reported when nothing can
// run. The programs started are small shell scripts that the tests write; they record their
// arguments in a file, and in the table of entry rules also their working folder, and the test
// waits for that file. The session bus address is unset for the whole run, so the launcher starts
// programs directly and answers before its call returns.
Q_DECLARE_METATYPE(lullwick::AppLauncher::Result)

class DesktopLaunchTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Returns the path even when writing fails, after recording the failure. `QTest::qFail` is
    // called directly because the QFAIL macro contains a plain `return;`, which does not compile
    // in a function with a result. The default permissions make a file that cannot be executed.
    QString writeFile(const QString& name, const QByteArray& text,
                      QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner) {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            QTest::qFail("cannot write the test's file", __FILE__, __LINE__);
            return path;
        }
        file.write(text);
        // Closing writes out the buffered text, and Linux refuses to execute a file that is still
        // open for writing.
        file.close();
        file.setPermissions(permissions);
        return path;
    }

    // Turns the callback into a return value. This relies on the answer coming within the call, as
    // the callback writes to a local variable; no answer reads as `failed`.
    static AppLauncher::Result launch(DesktopAppLauncher& launcher, const QString& path) {
        std::optional<AppLauncher::Result> result;
        launcher.launch(path, [&](AppLauncher::Result r) { result = r; });
        // Without a session bus, every start is direct and answers at once.
        return result.value_or(AppLauncher::Result::failed);
    }

private slots:
    void initTestCase() {
        // A start over the session bus falls back to Exec where there is no bus.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    // An empty list of arguments means that the line was refused as a whole.
    void fieldCodesAndQuoting_data() {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("files and URLs dropped") << "gedit %U" << QStringList{"gedit"};
        // The quoted "%f" leaves no empty argument behind: with no file to pass, the argument goes
        // with the code.
        QTest::newRow("quotes keep spaces") << "\"/opt/My App/run\" --new-window \"%f\""
                                            << QStringList{"/opt/My App/run", "--new-window"};
        // Here the code is only part of the argument, so the rest of it, `--file=`, stays.
        QTest::newRow("a code inside an argument")
            << "app --file=%f --x" << QStringList{"app", "--file=", "--x"};
        QTest::newRow("percent kept") << "app 100%%" << QStringList{"app", "100%"};
        // The line is read once: "%%" gives "%", and the "f" after it is not taken together with
        // that result as a new code.
        QTest::newRow("%%f is no field code") << "app %%f" << QStringList{"app", "%f"};
        // "%i" becomes two arguments, `--icon` and the icon's name. The values are the ones the
        // test function passes in: name "Editor", icon "edit" and the entry's path.
        QTest::newRow("icon, name and file")
            << "app %i %c %k" << QStringList{"app", "--icon", "edit", "Editor", "/a/e.desktop"};
        // Without the C++ escapes the line reads `app "say \\"hi\\""`. Two levels are undone: the
        // doubled backslash becomes a single one, and the `\"` that is left is a quote character
        // inside the quoted argument.
        QTest::newRow("escaped quote in quotes")
            << "app \"say \\\\\"hi\\\\\"\"" << QStringList{"app", "say \"hi\""};
        QTest::newRow("deprecated codes vanish") << "app %d %D %n %N %v %m" << QStringList{"app"};
        QTest::newRow("an unknown code is refused") << "app %z" << QStringList{};
        QTest::newRow("a lone percent is refused") << "app %" << QStringList{};
        QTest::newRow("open quote is refused") << "app \"open" << QStringList{};
    }
    void fieldCodesAndQuoting() {
        QFETCH(QString, exec);
        QFETCH(QStringList, arguments);
        QCOMPARE(DesktopExec::launchArguments(exec, "Editor", "edit", "/a/e.desktop"), arguments);
    }

    void startsTheEntrysProgramWithItsArgumentsAndNoShell() {
        const QString out = dir.filePath("args");
        // The program writes each argument on a line; `;` and `$HOME` must arrive as text.
        const QString program = writeFile(
            "my program",
            QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n")
                .arg(out)
                .toUtf8(),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The program's path contains a space and so has to be quoted in Exec. `arg` fills in just
        // `%1`, so `%F` and `%c` are still there for the launcher to handle.
        const QString entry =
            writeFile("org.example.Tool.desktop",
                      QStringLiteral("[Desktop Entry]\nType=Application\nName=Tool\n"
                                     "Exec=\"%1\" --open %F \"a;b\" $HOME %c\n")
                          .arg(program)
                          .toUtf8());
        DesktopAppLauncher launcher;
        QCOMPARE(launch(launcher, entry), AppLauncher::Result::started);
        QFile file(out);
        // `started` does not mean finished. The shell creates the file before it writes to it,
        // hence the check of the size, and the comparison below is retried too because the text
        // may still be incomplete.
        QTRY_VERIFY(file.exists() && file.size() > 0);
        QTRY_COMPARE(([&] {
                         QFile f(out);
                         return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll())
                                                            : QString();
                     }()),
                     QStringLiteral("--open\na;b\n$HOME\nTool\n"));
    }

    // The desktop-entry rules for finding the program, whether the entry is usable, where the
    // app runs and in what. Each program writes "<name>: <folder>" and then its arguments.
    void followsTheEntryRules_data() {
        QTest::addColumn<QString>("keys");
        // The folders on PATH, under the test folder.
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<AppLauncher::Result>("result");
        // What ran, with "@" for the test folder; empty when nothing ran.
        QTest::addColumn<QString>("ran");
        const QStringList bin{"bin"};
        // `xdg` holds both terminal programs and `debian` just x-terminal-emulator, so the row
        // using `xdg` also shows that xdg-terminal-exec is preferred.
        const QStringList withXdgTerminal{"bin", "xdg"};
        const QStringList withDebianTerminal{"bin", "debian"};
        const AppLauncher::Result started = AppLauncher::Result::started;
        // In the keys too, "@" stands for the test folder. "%U" is dropped because no files are
        // passed, which leaves `--x`.
        QTest::newRow("a name is looked up on PATH")
            << "Exec=tool --x %U" << bin << started << "tool: @/home\n--x\n";
        QTest::newRow("an absolute path runs as it is")
            << "Exec=@/bin/tool a" << QStringList{} << started << "tool: @/home\na\n";
        QTest::newRow("a relative path is refused, even where it would be found")
            << "Exec=bin/tool" << bin << AppLauncher::Result::failed << "";
        QTest::newRow("a name not on PATH is refused")
            << "Exec=tool" << QStringList{} << AppLauncher::Result::failed << "";
        QTest::newRow("TryExec on PATH makes the entry usable")
            << "TryExec=tool\nExec=tool" << bin << started << "tool: @/home\n";
        // An entry that TryExec rules out is reported as `missing`, unlike the row above, where a
        // failed lookup of Exec gives `failed`.
        QTest::newRow("TryExec naming a missing program makes it unusable")
            << "TryExec=nothing-such\nExec=tool" << bin << AppLauncher::Result::missing << "";
        QTest::newRow("TryExec naming a file that does not run makes it unusable")
            << "TryExec=@/plain\nExec=tool" << bin << AppLauncher::Result::missing << "";
        QTest::newRow("Path is the working folder")
            << "Path=@/work\nExec=tool" << bin << started << "tool: @/work\n";
        QTest::newRow("a Path that is no folder is refused")
            << "Path=@/gone\nExec=tool" << bin << AppLauncher::Result::failed << "";
        // The terminal receives the full path found for `tool`, followed by its arguments.
        // x-terminal-emulator in the next row gets `-e` in front of them.
        QTest::newRow("Terminal=true runs in xdg-terminal-exec")
            << "Terminal=true\nExec=tool -v" << withXdgTerminal << started
            << "xdg-terminal-exec: @/home\n@/bin/tool\n-v\n";
        QTest::newRow("Terminal=true runs in x-terminal-emulator without xdg-terminal-exec")
            << "Terminal=true\nExec=tool -v" << withDebianTerminal << started
            << "x-terminal-emulator: @/home\n-e\n@/bin/tool\n-v\n";
        QTest::newRow("Terminal=true without a terminal says so")
            << "Terminal=true\nExec=tool" << bin << AppLauncher::Result::noTerminal << "";
    }
    void followsTheEntryRules() {
        QFETCH(QString, keys);
        QFETCH(QStringList, path);
        QFETCH(AppLauncher::Result, result);
        QFETCH(QString, ran);
        // A folder for this row alone, so a `ran` file from another row cannot be mistaken for its
        // result.
        QTemporaryDir root;
        const QString at = root.path();
        const QString out = root.filePath("ran");
        // Writes a script that reports its own name, its folder and its arguments. The report goes
        // to a `.part` file and is then renamed, so once `ran` exists it is complete. `mv` is
        // given by its full path because PATH is about to hold nothing but the test's folders.
        const auto program = [&](const QString& file) {
            QDir().mkpath(QFileInfo(file).path());
            QFile script(file);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write(
                QStringLiteral("#!/bin/sh\n{ echo \"%1: $(pwd)\"; for a in \"$@\"; do "
                               "printf '%s\\n' \"$a\"; done; } > '%2.part' && /bin/mv '%2.part' "
                               "'%2'\n")
                    .arg(QFileInfo(file).fileName(), out)
                    .toUtf8());
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        };
        program(at + "/bin/tool");
        program(at + "/xdg/xdg-terminal-exec");
        program(at + "/xdg/x-terminal-emulator");
        program(at + "/debian/x-terminal-emulator");
        QVERIFY(QDir().mkpath(at + "/work"));
        QVERIFY(QDir().mkpath(at + "/home"));
        // Exists but has no execute permission, for the row where TryExec names a file that does
        // not run.
        QFile plain(at + "/plain");
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();

        const QByteArray pathBefore = qgetenv("PATH");
        const QString folderBefore = QDir::currentPath();
        // PATH and the working folder belong to the whole process. The guard puts them back even
        // when a failed check returns early, so later rows and tests are not affected.
        const auto restore = qScopeGuard([&] {
            qputenv("PATH", pathBefore);
            QDir::setCurrent(folderBefore);
        });
        QStringList folders;
        for (const QString& folder : path) {
            folders << at + u'/' + folder;
        }
        // Empty, PATH would mean the working folder.
        qputenv("PATH",
                folders.isEmpty() ? QByteArray("/nonexistent") : folders.join(u':').toUtf8());
        // Where Lullwick runs, which must not count for the app.
        QVERIFY(QDir::setCurrent(at));
        // The rows without a Path key expect the program to report this folder, as in "tool:
        // @/home".
        QDir::setCurrent(at + "/home");
        // Through this link `bin/tool` does exist from the working folder, so the row with the
        // relative path shows a refusal by rule and not a file that was not found.
        QVERIFY(QFile::link(at + "/bin", at + "/home/bin"));

        const QString entry = root.filePath("org.example.Tool.desktop");
        QFile file(entry);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The replacement works on a copy of `keys`, which turns `Path=@/work` into a path under
        // this row's folder.
        file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Tool\n%1\n")
                       .arg(QString(keys).replace(u'@', at))
                       .toUtf8());
        file.close();
        DesktopAppLauncher launcher;
        QCOMPARE(launch(launcher, entry), result);
        if (ran.isEmpty()) {
            // Whatever would have run has had its chance by the time a known start has run.
            if (result != AppLauncher::Result::started) {
                // A program wrongly started by the entry would write to the same file. The known
                // start uses another folder and the argument "done", so the text shows which of
                // the two wrote it.
                QVERIFY(QProcess::startDetached(at + "/bin/tool", {"done"}, at));
                QTRY_VERIFY(QFile::exists(out));
                QFile f(out);
                QVERIFY(f.open(QIODevice::ReadOnly));
                QCOMPARE(QString::fromUtf8(f.readAll()), "tool: " + at + "\ndone\n");
            }
            return;
        }
        // Waiting for the file to exist is enough here, since the rename makes it appear with its
        // whole text.
        QTRY_VERIFY(QFile::exists(out));
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), QString(ran).replace(u'@', at));
    }

    // Tells apart an entry file that is not there, reported as `missing`, from one that can be
    // read but not started, reported as `failed`: either its Exec names a program that does not
    // exist, or it has no Exec at all.
    void aMissingEntryOrProgramIsReported() {
        DesktopAppLauncher launcher;
        QCOMPARE(launch(launcher, dir.filePath("gone.desktop")), AppLauncher::Result::missing);
        const QString broken =
            writeFile("broken.desktop", "[Desktop Entry]\nType=Application\nName=Broken\n"
                                        "Exec=/nonexistent/program --x\n");
        QCOMPARE(launch(launcher, broken), AppLauncher::Result::failed);
        const QString noExec =
            writeFile("noexec.desktop", "[Desktop Entry]\nType=Application\nName=None\n");
        QCOMPARE(launch(launcher, noExec), AppLauncher::Result::failed);
    }
};

QTEST_MAIN(DesktopLaunchTest)
#include "test_DesktopLaunch.moc"
