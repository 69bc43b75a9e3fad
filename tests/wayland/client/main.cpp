// SPDX-License-Identifier: GPL-3.0-or-later
// A native Wayland client for the desktop tests (KWin, sway, GNOME Shell): opens windows under a
// given app ID and behaves as told. Start it with QT_QPA_PLATFORM=wayland and WAYLAND_DISPLAY.
//
// It writes one line per event to stdout:
//   "children PID…"       the child processes, once they hold their memory
//   "ready PID"           every window is shown
//   "close-requested N"   window N (1-based) was asked to close
//   "dialog-shown N"      the "Save changes?" dialog of window N is open
//   "closed N"            window N closed
//   "opened N"            window N, opened by "open", is shown
// and reads commands from stdin, one a line:
//   "exit"                ends at once
//   "dialog N"            opens a non-modal dialog transient for window N
//   "retitle N"           renames window 1 N times in a row (a burst of title changes)
//   "activate N"          asks for window N to be raised and activated
//   "open"                opens one more window, under an app ID of its own
//   "close"               closes the newest window "open" opened
// With --dialog-app-id ID its dialogs come under another app ID than its windows, as
// LibreOffice's do ("soffice" beside "libreoffice-writer"). With --distinct-app-ids window N
// comes under ID N (the app ID with N appended), as a desktop full of apps in one process.
// It ends when stdin closes, so it never outlives the test that started it.

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace {

struct Options {
    QString appId = QStringLiteral("org.lullwick.WaylandClient");
    int windows = 1;
    long memoryMiB = 0;
    int children = 0;
    long childMemoryMiB = 0;
    bool refuseClose = false;
    bool ignoreClose = false;
    long quitAfterCloseMs = -1;
    bool dialog = false;
    QString dialogAppId;
    bool distinctAppIds = false;
};

void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void usage() {
    std::fputs("usage: lullwick-wayland-client [--app-id ID] [--windows N] [--memory MIB]\n"
               "  [--children N] [--child-memory MIB] [--refuse-close] [--ignore-close]\n"
               "  [--quit-after-close MS] [--dialog] [--dialog-app-id ID] [--distinct-app-ids]\n",
               stderr);
}

bool parse(int argc, char** argv, Options& options) {
    enum {
        AppId = 1,
        Windows,
        Memory,
        Children,
        ChildMemory,
        Refuse,
        Ignore,
        QuitAfter,
        Dialog,
        DialogAppId,
        DistinctAppIds
    };
    static const option longOptions[] = {
        {"app-id", required_argument, nullptr, AppId},
        {"windows", required_argument, nullptr, Windows},
        {"memory", required_argument, nullptr, Memory},
        {"children", required_argument, nullptr, Children},
        {"child-memory", required_argument, nullptr, ChildMemory},
        {"refuse-close", no_argument, nullptr, Refuse},
        {"ignore-close", no_argument, nullptr, Ignore},
        {"quit-after-close", required_argument, nullptr, QuitAfter},
        {"dialog", no_argument, nullptr, Dialog},
        {"dialog-app-id", required_argument, nullptr, DialogAppId},
        {"distinct-app-ids", no_argument, nullptr, DistinctAppIds},
        {nullptr, 0, nullptr, 0},
    };
    int c = 0;
    while ((c = getopt_long(argc, argv, "", longOptions, nullptr)) != -1) {
        switch (c) {
        case AppId:
            options.appId = QString::fromLocal8Bit(optarg);
            break;
        case Windows:
            options.windows = std::atoi(optarg);
            break;
        case Memory:
            options.memoryMiB = std::atol(optarg);
            break;
        case Children:
            options.children = std::atoi(optarg);
            break;
        case ChildMemory:
            options.childMemoryMiB = std::atol(optarg);
            break;
        case Refuse:
            options.refuseClose = true;
            break;
        case Ignore:
            options.ignoreClose = true;
            break;
        case QuitAfter:
            options.quitAfterCloseMs = std::atol(optarg);
            break;
        case Dialog:
            options.dialog = true;
            break;
        case DialogAppId:
            options.dialogAppId = QString::fromLocal8Bit(optarg);
            break;
        case DistinctAppIds:
            options.distinctAppIds = true;
            break;
        default:
            usage();
            return false;
        }
    }
    if (options.windows < 1 || (options.refuseClose && options.ignoreClose)) {
        usage();
        return false;
    }
    return true;
}

// Written memory, so it is resident and counted.
void holdMemory(long mebibytes) {
    if (mebibytes <= 0) {
        return;
    }
    const size_t size = static_cast<size_t>(mebibytes) << 20;
    void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) {
        std::perror("mmap");
        std::exit(3);
    }
    std::memset(block, 0x5a, size);
}

// Started before Qt, so no child holds the Wayland connection.
std::vector<pid_t> startChildren(const Options& options) {
    std::vector<pid_t> pids;
    int ready[2] = {-1, -1};
    if (options.children <= 0 || pipe(ready) != 0) {
        return pids;
    }
    for (int i = 0; i < options.children; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            holdMemory(options.childMemoryMiB);
            const char byte = 1;
            if (write(ready[1], &byte, 1) != 1) {
                _exit(3);
            }
            close(ready[1]);
            while (true) {
                pause();
            }
        }
        pids.push_back(pid);
    }
    close(ready[1]);
    int waiting = options.children;
    char byte = 0;
    while (waiting > 0 && read(ready[0], &byte, 1) == 1) {
        --waiting;
    }
    close(ready[0]);
    return pids;
}

class ClientWindow : public QWidget {
public:
    ClientWindow(const Options& options, int number) : options_(options), number_(number) {
        setWindowTitle(QStringLiteral("%1 %2").arg(options.appId).arg(number));
        resize(240, 160);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(windowTitle(), this));
    }

    QDialog* openDialog(const QString& title, bool modal) {
        auto* dialog = new QDialog(this);
        dialog->setWindowTitle(title);
        dialog->setModal(modal);
        auto* layout = new QVBoxLayout(dialog);
        layout->addWidget(new QLabel(title, dialog));
        dialog->resize(200, 80);
        // Qt gives a window the app ID it has when the window is first shown.
        if (!options_.dialogAppId.isEmpty()) {
            QGuiApplication::setDesktopFileName(options_.dialogAppId);
        }
        dialog->show();
        QGuiApplication::setDesktopFileName(options_.appId);
        return dialog;
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        say("close-requested " + std::to_string(number_));
        if (options_.ignoreClose) {
            event->ignore();
            return;
        }
        if (options_.refuseClose) {
            event->ignore();
            if (saveDialog_ == nullptr) {
                saveDialog_ = openDialog(QStringLiteral("Save changes?"), true);
                say("dialog-shown " + std::to_string(number_));
            }
            return;
        }
        if (options_.quitAfterCloseMs >= 0) {
            // Hides at once but ends only later, as an app that saves its state first.
            event->accept();
            quitTimer_.setSingleShot(true);
            QObject::connect(&quitTimer_, &QTimer::timeout, qApp, &QCoreApplication::quit);
            quitTimer_.start(static_cast<int>(options_.quitAfterCloseMs));
            return;
        }
        event->accept();
        say("closed " + std::to_string(number_));
    }

private:
    const Options& options_;
    int number_;
    QDialog* saveDialog_ = nullptr;
    QTimer quitTimer_;
};

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    holdMemory(options.memoryMiB);
    const std::vector<pid_t> children = startChildren(options);
    if (!children.empty()) {
        std::string line = "children";
        for (pid_t pid : children) {
            line += ' ';
            line += std::to_string(pid);
        }
        say(line);
    }

    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(options.appId);
    // Windows that close after a delay must not end the app before the delay.
    QApplication::setQuitOnLastWindowClosed(options.quitAfterCloseMs < 0);

    std::vector<QPointer<ClientWindow>> windows;
    const auto showWindow = [&options, &windows](int number) {
        auto* window = new ClientWindow(options, number);
        // A window that ends the app later keeps the timer that does it.
        window->setAttribute(Qt::WA_DeleteOnClose, options.quitAfterCloseMs < 0);
        // Qt gives a window the app ID it has when the window is first shown.
        if (options.distinctAppIds) {
            QGuiApplication::setDesktopFileName(options.appId + QString::number(number));
        }
        window->show();
        QGuiApplication::setDesktopFileName(options.appId);
        windows.push_back(window);
        return window;
    };
    for (int i = 1; i <= options.windows; ++i) {
        showWindow(i);
    }
    if (options.dialog) {
        windows.front()->openDialog(QStringLiteral("Find"), false);
    }

    // "ready" once every window has been shown by the compositor (its first frame went out).
    auto* readyCheck = new QTimer(&app);
    readyCheck->setInterval(10);
    QObject::connect(readyCheck, &QTimer::timeout, &app, [&windows, readyCheck] {
        for (const QPointer<ClientWindow>& w : windows) {
            if (w == nullptr || !w->isVisible() || w->windowHandle() == nullptr ||
                !w->windowHandle()->isExposed()) {
                return;
            }
        }
        readyCheck->stop();
        say("ready " + std::to_string(getpid()));
    });
    readyCheck->start();

    // Windows opened on command, newest last, each told once it is shown.
    std::vector<int> opened;
    auto* openedCheck = new QTimer(&app);
    openedCheck->setInterval(1);
    QObject::connect(openedCheck, &QTimer::timeout, &app, [&windows, &opened, openedCheck] {
        ClientWindow* newest =
            opened.empty() ? nullptr : windows[static_cast<size_t>(opened.back() - 1)].data();
        if (newest == nullptr ||
            (newest->windowHandle() != nullptr && newest->windowHandle()->isExposed())) {
            openedCheck->stop();
            if (newest != nullptr) {
                say("opened " + std::to_string(opened.back()));
            }
        }
    });

    std::string input;
    QSocketNotifier stdinNotifier(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&stdinNotifier, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            // The test went away: nothing would ever stop us otherwise.
            stdinNotifier.setEnabled(false);
            std::_Exit(0);
        }
        input.append(buffer, static_cast<size_t>(n));
        size_t end = 0;
        while ((end = input.find('\n')) != std::string::npos) {
            const std::string line = input.substr(0, end);
            input.erase(0, end + 1);
            const size_t space = line.find(' ');
            const std::string command = line.substr(0, space);
            const int number = space == std::string::npos ? 0 : std::atoi(line.c_str() + space + 1);
            ClientWindow* window = number >= 1 && static_cast<size_t>(number) <= windows.size()
                                       ? windows[static_cast<size_t>(number - 1)].data()
                                       : nullptr;
            if (command == "exit") {
                std::_Exit(0);
            } else if (command == "dialog" && window != nullptr) {
                window->openDialog(QStringLiteral("Find"), false);
            } else if (command == "activate" && window != nullptr) {
                window->raise();
                window->activateWindow();
            } else if (command == "retitle" && windows.front() != nullptr) {
                // Qt sends each title as a request of its own; none is merged.
                for (int i = 0; i < number; ++i) {
                    windows.front()->setWindowTitle(
                        QStringLiteral("%1 title %2").arg(options.appId).arg(i));
                }
                say("retitled " + std::to_string(number));
            } else if (command == "open") {
                showWindow(static_cast<int>(windows.size()) + 1);
                opened.push_back(static_cast<int>(windows.size()));
                openedCheck->start();
            } else if (command == "close" && !opened.empty()) {
                openedCheck->stop();
                if (ClientWindow* newest = windows[static_cast<size_t>(opened.back() - 1)]) {
                    newest->close();
                }
                opened.pop_back();
            }
        }
    });
    const int status = QApplication::exec();
    // Qt 6.4's Wayland platform can hang in its teardown, waiting for its event thread while
    // that thread waits for a read; the app's work is done, so it ends without it.
    std::fflush(stdout);
    std::_Exit(status);
}
