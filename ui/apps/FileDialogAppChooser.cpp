// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/apps/FileDialogAppChooser.h"

#include <QCoreApplication>
#include <QFileDialog>

namespace lullwick {

std::optional<QStringList> FileDialogAppChooser::chooseApplications(const QString& startFolder) {
    QFileDialog dialog(parent_);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDirectory(startFolder);
    dialog.setNameFilter(
        QCoreApplication::translate("FileDialogAppChooser", "Applications (*.desktop)"));
    dialog.setLabelText(QFileDialog::Accept,
                        QCoreApplication::translate("FileDialogAppChooser", "Add"));
    // The user asked for the dialog; waiting for the answer is what they expect.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.selectedFiles();
}

} // namespace lullwick
