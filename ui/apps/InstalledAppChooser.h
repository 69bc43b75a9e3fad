// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/engine/AppChooser.h"
#include "ui/apps/FileDialogAppChooser.h"

class QWidget;

namespace lullwick {

/// The chooser of the "Add App…" button: the installed apps by name, with icons and a search
/// field; the file dialog over desktop files for an app that is not listed.
class InstalledAppChooser : public AppChooser {
public:
    /// The dialogs open over `parent`, which must outlive the chooser.
    explicit InstalledAppChooser(QWidget* parent = nullptr) : parent_(parent), files_(parent) {}

    void setParentWidget(QWidget* parent) {
        parent_ = parent;
        files_.setParentWidget(parent);
    }

    std::optional<QStringList> chooseApplications(const QString& startFolder) override;

private:
    QWidget* parent_;
    FileDialogAppChooser files_;
};

} // namespace lullwick
