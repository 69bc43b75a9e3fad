#include "ui/updater/MessageBoxUpdateDialogs.h"

#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace lullwick {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("UpdateDialogs", text);
}

QMessageBox* makeBox(QMessageBox::Icon icon, const QString& text) {
    auto* box = new QMessageBox(icon, tr("Lullwick Update"), {});
    // The texts carry what the feed and the server sent, which must not be read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowIcon(QIcon(QStringLiteral(":/app.lullwick.Lullwick.svg")));
    return box;
}

// QMessageBox gives its informative text no format of its own.
void setInformativePlainText(QMessageBox* box, const QString& text) {
    box->setInformativeText(text);
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        label->setTextFormat(Qt::PlainText);
    }
}

} // namespace

void MessageBoxUpdateDialogs::showUpdateFound(const AppcastItem& item,
                                              const QString& currentVersion,
                                              std::function<void(bool openPage)> done) {
    QMessageBox* box =
        makeBox(QMessageBox::Information,
                tr("Lullwick %1 is available. You have %2.").arg(item.version, currentVersion));
    setInformativePlainText(box, tr("The download page opens in your browser."));
    QPushButton* open = box->addButton(tr("Open Download Page"), QMessageBox::AcceptRole);
    box->addButton(tr("Later"), QMessageBox::RejectRole);
    box->setDefaultButton(open);
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, open, done] { done(box->clickedButton() == open); });
    present(box);
}

void MessageBoxUpdateDialogs::showUpToDate(const QString& currentVersion,
                                           std::function<void()> done) {
    QMessageBox* box = makeBox(QMessageBox::Information,
                               tr("Lullwick %1 is the newest version.").arg(currentVersion));
    QObject::connect(box, &QMessageBox::finished, box, [done] { done(); });
    present(box);
}

void MessageBoxUpdateDialogs::showCheckFailed(const QString& message, std::function<void()> done) {
    QMessageBox* box = makeBox(QMessageBox::Warning, tr("Checking for updates failed."));
    setInformativePlainText(box, message);
    QObject::connect(box, &QMessageBox::finished, box, [done] { done(); });
    present(box);
}

void MessageBoxUpdateDialogs::raiseOpen() {
    if (open_) {
        open_->raise();
        open_->activateWindow();
    }
}

void MessageBoxUpdateDialogs::present(QMessageBox* box) {
    open_ = box;
    box->open();
    box->raise();
    box->activateWindow();
}

} // namespace lullwick
