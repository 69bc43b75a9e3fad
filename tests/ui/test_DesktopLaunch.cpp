// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <ui/system/DesktopAppLauncher.h>
#include <ui/system/DesktopExec.h>

using namespace lullwick;

class DesktopLaunchTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString writeFile(const QString& name, const QByteArray& text,
                      QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner) {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            QTest::qFail("cannot write the test's file", __FILE__, __LINE__);
            return path;
        }
        file.write(text);
        file.close();
        file.setPermissions(permissions);
        return path;
    }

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

    void fieldCodesAndQuoting_data() {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("files and URLs dropped") << "gedit %U" << QStringList{"gedit"};
        QTest::newRow("quotes keep spaces") << "\"/opt/My App/run\" --new-window \"%f\""
                                            << QStringList{"/opt/My App/run", "--new-window"};
        QTest::newRow("a code inside an argument")
            << "app --file=%f --x" << QStringList{"app", "--file=", "--x"};
        QTest::newRow("percent kept") << "app 100%%" << QStringList{"app", "100%"};
        QTest::newRow("%%f is no field code") << "app %%f" << QStringList{"app", "%f"};
        QTest::newRow("icon, name and file")
            << "app %i %c %k" << QStringList{"app", "--icon", "edit", "Editor", "/a/e.desktop"};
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
        const QString entry =
            writeFile("org.example.Tool.desktop",
                      QStringLiteral("[Desktop Entry]\nType=Application\nName=Tool\n"
                                     "Exec=\"%1\" --open %F \"a;b\" $HOME %c\n")
                          .arg(program)
                          .toUtf8());
        DesktopAppLauncher launcher;
        QCOMPARE(launch(launcher, entry), AppLauncher::Result::started);
        QFile file(out);
        QTRY_VERIFY(file.exists() && file.size() > 0);
        QTRY_COMPARE(([&] {
                         QFile f(out);
                         return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll())
                                                            : QString();
                     }()),
                     QStringLiteral("--open\na;b\n$HOME\nTool\n"));
    }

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
