// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QListView>
#include <QStyledItemDelegate>
#include <string>

namespace lullwick {

class UnruledAppRow;
class UnruledAppsModel;

/// Draws a row of the Running tab where it has no controls of its own (while scrolling), and
/// makes the controls for the rows in sight.
class UnruledAppDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit UnruledAppDelegate(UnruledAppsModel& model, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    UnruledAppsModel& model_;
    mutable QSize rowSize_;
};

/// The list of the Running tab: rows drawn from the model, and the controls of a row made only
/// while it is in sight, so a thousand running apps cost no more than the dozen shown.
class UnruledAppsList : public QListView {
    Q_OBJECT
public:
    explicit UnruledAppsList(UnruledAppsModel& model, QWidget* parent = nullptr);

    int count() const;
    /// The controls of the row, made now when the row had none; null when it is not listed.
    UnruledAppRow* row(int index);
    UnruledAppRow* row(const std::string& bundleIdentifier);

protected:
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followSight();
    void placeInTabOrder(const QList<QWidget*>& kept, const QList<QWidget*>& shown);

    UnruledAppsModel& model_;
    UnruledAppDelegate* delegate_;
    int firstShown_ = 0;
    int lastShown_ = -1;
    bool following_ = false;
};

} // namespace lullwick
