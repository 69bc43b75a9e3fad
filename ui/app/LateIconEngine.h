// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QIconEngine>
#include <optional>

namespace lullwick {

/// An icon read from its file only when first drawn or measured. Setting an SVG file as the
/// program's window icon would otherwise load the SVG icon plugin at once, though a tray
/// program may show no window for hours.
class LateIconEngine final : public QIconEngine {
public:
    explicit LateIconEngine(QString fileName);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString iconName() override;
    bool isNull() override;
    QString key() const override;
    QIconEngine* clone() const override;

    /// Whether the file has been read yet.
    bool isRead() const { return icon_.has_value(); }

private:
    const QIcon& icon();

    QString fileName_;
    std::optional<QIcon> icon_;
};

} // namespace lullwick
