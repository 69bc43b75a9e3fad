// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace lullwick {

/// The empty-content placeholder that stands in for a tab: a large symbol, a title and a
/// description, and no controls.
class WarningPlaceholder : public QWidget {
    Q_OBJECT
public:
    WarningPlaceholder(const QString& title, const QString& description, QWidget* parent = nullptr);

    QString title() const { return title_; }
    QString description() const { return description_; }

private:
    QString title_;
    QString description_;
};

} // namespace lullwick
