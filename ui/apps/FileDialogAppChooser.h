// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/engine/AppChooser.h"

class QWidget;

namespace lullwick {

/// The chooser of the "Add App…" button: a file dialog over desktop files.
class FileDialogAppChooser : public AppChooser {
public:
    /// The dialog opens over `parent`, which must outlive the chooser.
    explicit FileDialogAppChooser(QWidget* parent = nullptr) : parent_(parent) {}

    void setParentWidget(QWidget* parent) { parent_ = parent; }

    std::optional<QStringList> chooseApplications(const QString& startFolder) override;

private:
    QWidget* parent_;
};

} // namespace lullwick
