// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/updater/MessageBoxUpdateDialogs.h"

#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace lullwick {

namespace {

// Builds the update windows as parentless message boxes that delete themselves on closing and
// report back through a callback. Each show method fills a box from makeBox(), connects its
// finished signal and hands it to present(), which returns while the window is still open.
// present() also remembers the latest box, so that raiseOpen() can bring it forward.
QMessageBox* makeBox(QMessageBox::Icon icon, const QString& text) {
    auto* box =
        new QMessageBox(icon, QCoreApplication::translate("UpdateDialogs", "Lullwick Update"), {});
    // The texts carry what the feed and the server sent, which must not be read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    // The box has no parent, so closing is what frees it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowIcon(QIcon(QStringLiteral(":/app.lullwick.Lullwick.svg")));
    return box;
}

// QMessageBox gives its informative text no format of its own.
void setInformativePlainText(QMessageBox* box, const QString& text) {
    box->setInformativeText(text);
    // Looked up after the text is set, because that call creates the label; the name is the one Qt
    // gives it.
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        label->setTextFormat(Qt::PlainText);
    }
}

} // namespace

void MessageBoxUpdateDialogs::showUpdateFound(const AppcastItem& item,
                                              const QString& currentVersion,
                                              std::function<void(bool openPage)> done) {
    // Both versions go into one arg() call, which fills the places in a single pass: a "%2" inside
    // the first value would stay as it is.
    QMessageBox* box = makeBox(
        QMessageBox::Information,
        QCoreApplication::translate("UpdateDialogs", "Lullwick %1 is available. You have %2.")
            .arg(item.version, currentVersion));
    setInformativePlainText(box, QCoreApplication::translate(
                                     "UpdateDialogs", "The download page opens in your browser."));
    QPushButton* open =
        box->addButton(QCoreApplication::translate("UpdateDialogs", "Open Download Page"),
                       QMessageBox::AcceptRole);
    box->addButton(QCoreApplication::translate("UpdateDialogs", "Later"), QMessageBox::RejectRole);
    box->setDefaultButton(open);
    // The callback is copied into the connection, as this method returns long before the user
    // answers. Later and Escape both give false.
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, open, done] { done(box->clickedButton() == open); });
    present(box);
}

void MessageBoxUpdateDialogs::showUpToDate(const QString& currentVersion,
                                           std::function<void()> done) {
    QMessageBox* box =
        makeBox(QMessageBox::Information,
                QCoreApplication::translate("UpdateDialogs", "Lullwick %1 is the newest version.")
                    .arg(currentVersion));
    QObject::connect(box, &QMessageBox::finished, box, [done] { done(); });
    present(box);
}

void MessageBoxUpdateDialogs::showCheckFailed(const QString& message, std::function<void()> done) {
    QMessageBox* box =
        makeBox(QMessageBox::Warning,
                QCoreApplication::translate("UpdateDialogs", "Checking for updates failed."));
    // The reason may quote the server, so it goes through the plain text helper.
    setInformativePlainText(box, message);
    QObject::connect(box, &QMessageBox::finished, box, [done] { done(); });
    present(box);
}

void MessageBoxUpdateDialogs::raiseOpen() {
    // The guarded pointer becomes null once the box is deleted, which makes a late call do
    // nothing.
    if (open_) {
        open_->raise();
        open_->activateWindow();
    }
}

void MessageBoxUpdateDialogs::present(QMessageBox* box) {
    open_ = box;
    // Unlike exec(), open() does not wait for an answer, so callers have to connect finished
    // before they come here.
    box->open();
    box->raise();
    box->activateWindow();
}

} // namespace lullwick
