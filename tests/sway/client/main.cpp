// SPDX-License-Identifier: GPL-3.0-or-later
// A Qt app for the sway tests that tells every close request it gets, its dialog's too (the
// shared Wayland test client tells only its main windows'): a main window under a given app ID
// and a non-modal dialog of it. On stdout:
//   closing main      the main window was asked to close
//   closing dialog    the dialog was asked to close
// The app ends with its main window, as most apps do, whether the dialog is open or not.
//
//   lullwick-sway-test-client --app-id ID [--dialog-app-id ID]
// --dialog-app-id: the dialog comes under another app ID, as LibreOffice's do.

#include <QApplication>
#include <QCloseEvent>
#include <QCommandLineParser>
#include <QDialog>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {

// Qt closes every window on its way out; those closes were asked by no one.
bool quitting = false;

void report(const char* line) {
    if (quitting) {
        return;
    }
    std::printf("%s\n", line);
    std::fflush(stdout);
}

class MainWindow : public QWidget {
protected:
    void closeEvent(QCloseEvent* event) override {
        report("closing main");
        event->accept();
        quitting = true;
        // Not quit(): since Qt 6.5 that closes every window first and gives up where one stays.
        QCoreApplication::exit(0);
    }
};

class Dialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    void closeEvent(QCloseEvent* event) override {
        report("closing dialog");
        QDialog::closeEvent(event);
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption appId(QStringLiteral("app-id"), QStringLiteral("The app ID."),
                                   QStringLiteral("id"));
    const QCommandLineOption dialogAppId(QStringLiteral("dialog-app-id"),
                                         QStringLiteral("The dialog's app ID."),
                                         QStringLiteral("id"));
    parser.addOption(appId);
    parser.addOption(dialogAppId);
    parser.process(app);
    QGuiApplication::setDesktopFileName(parser.value(appId));
    QApplication::setQuitOnLastWindowClosed(false);

    MainWindow window;
    window.setWindowTitle(QStringLiteral("Document"));
    window.resize(320, 200);
    window.show();
    auto* dialog = new Dialog(&window);
    dialog->setWindowTitle(QStringLiteral("Find"));
    dialog->setModal(false);
    // Qt gives a window the app ID it has when the window is first shown.
    if (parser.isSet(dialogAppId)) {
        QGuiApplication::setDesktopFileName(parser.value(dialogAppId));
    }
    dialog->show();
    QGuiApplication::setDesktopFileName(parser.value(appId));
    const int status = QApplication::exec();
    // Qt 6.4's Wayland platform can hang in its teardown, waiting for its event thread while
    // that thread waits for a read; the app has ended its work, so it ends without it.
    std::fflush(stdout);
    std::_Exit(status);
}
