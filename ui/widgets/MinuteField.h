// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>
#include <QWidget>
#include <cstdint>

class QGraphicsOpacityEffect;

namespace lullwick {

/// The number box of a `MinuteField`, a class of its own so that assistive technology hears
/// its value as "{n} minutes".
class MinuteEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    /// Alt or Meta with a letter that is no access key is left for the window, not typed.
    void keyPressEvent(QKeyEvent* event) override;
};

/// "after [ n ] min": the minutes of a rule. Commits on Return and when focus leaves the box:
/// a whole number is brought into 1…720 and sent as `committed`; any other text goes back to
/// the current value. The owner writes the value where it belongs and shows the stored value
/// again with `setMinutes`.
class MinuteField : public QWidget {
    Q_OBJECT
public:
    /// The width of the number box.
    static constexpr int editWidth = 48;
    /// The opacity of a field that does not apply.
    static constexpr qreal dimmedOpacity = 0.4;

    explicit MinuteField(QWidget* parent = nullptr);

    std::int64_t minutes() const { return minutes_; }
    /// Shows `minutes`; sends nothing. Text the user is typing stays until it is committed.
    void setMinutes(std::int64_t minutes);

    /// The box's accessible name, which the box has no room to show.
    void setAccessibleLabel(const QString& label);
    /// Disabled and drawn at `dimmedOpacity` while the rule's action or mode leaves no minutes
    /// to count.
    void setInapplicable(bool inapplicable);
    qreal opacity() const;

    MinuteEdit* edit() const { return edit_; }

    /// Reads what was typed, as Return or leaving the box would.
    void commit();

    /// The accessible value of a field showing `minutes`: "{n} minutes".
    static QString accessibleValue(std::int64_t minutes);

signals:
    /// The user committed `value`, already within 1…720.
    void committed(std::int64_t value);

private:
    QString shownText(std::int64_t minutes) const;

    MinuteEdit* edit_;
    QGraphicsOpacityEffect* opacity_;
    std::int64_t minutes_ = 5;
};

} // namespace lullwick
