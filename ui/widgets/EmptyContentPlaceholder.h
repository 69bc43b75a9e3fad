// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QLabel;

namespace lullwick {

/// The placeholder laid over an empty list: a large symbol, a title and a description. Clicks
/// pass through to the list below.
class EmptyContentPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit EmptyContentPlaceholder(QWidget* parent = nullptr);

    /// Shows the symbol named `symbol`, the title and the description.
    void setContent(const QString& symbol, const QString& title, const QString& description);

    QString symbol() const { return symbol_; }
    QString title() const;
    QString description() const;

private:
    void drawSymbol();

    QString symbol_;
    QLabel* symbolLabel_;
    QLabel* title_;
    QLabel* description_;
};

} // namespace lullwick
