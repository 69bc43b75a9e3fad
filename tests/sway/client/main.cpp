// A Qt app for the sway tests: a main window under a given app ID and, when asked, a dialog of
// it, or a main window that refuses to close and asks "Save changes?" instead. It reports on
// stdout what happened to its windows:
//   closing main      the main window was asked to close (by its close button or a request)
//   closing dialog    the dialog was asked to close
//   asked             the refusing window opened its question
//
//   lullwick-sway-test-client --app-id ID [--title T] [--dialog] [--refuse]

#include <QApplication>
#include <QCloseEvent>
#include <QCommandLineParser>
#include <QDialog>
#include <QMessageBox>
#include <QWidget>
#include <cstdio>

namespace {

// Qt closes every window on its way out; those closes came from no one.
bool quitting = false;

void report(const char* line) {
    if (quitting) {
        return;
    }
    std::printf("%s\n", line);
    std::fflush(stdout);
}

class MainWindow : public QWidget {
public:
    explicit MainWindow(bool refuse) : refuse_(refuse) { resize(320, 200); }

protected:
    void closeEvent(QCloseEvent* event) override {
        report("closing main");
        if (!refuse_) {
            event->accept();
            // The app ends with its main window, as most apps do, dialog or not.
            quitting = true;
            QCoreApplication::quit();
            return;
        }
        event->ignore();
        if (question_ == nullptr) {
            question_ = new QMessageBox(QMessageBox::Question, QStringLiteral("Save changes?"),
                                        QStringLiteral("Save changes before closing?"),
                                        QMessageBox::Save | QMessageBox::Cancel, this);
            question_->setModal(false);
            question_->show();
            report("asked");
        }
    }

private:
    bool refuse_;
    QMessageBox* question_ = nullptr;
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
    const QCommandLineOption title(QStringLiteral("title"), QStringLiteral("The title."),
                                   QStringLiteral("title"), QStringLiteral("Document"));
    const QCommandLineOption dialog(QStringLiteral("dialog"), QStringLiteral("Open a dialog."));
    const QCommandLineOption refuse(QStringLiteral("refuse"), QStringLiteral("Refuse to close."));
    parser.addOptions({appId, title, dialog, refuse});
    parser.process(app);
    QGuiApplication::setDesktopFileName(parser.value(appId));
    QApplication::setQuitOnLastWindowClosed(false);

    MainWindow window(parser.isSet(refuse));
    window.setWindowTitle(parser.value(title));
    window.show();
    if (parser.isSet(dialog)) {
        auto* extra = new Dialog(&window);
        extra->setWindowTitle(QStringLiteral("Find"));
        extra->setModal(false);
        extra->show();
    }
    return QApplication::exec();
}
