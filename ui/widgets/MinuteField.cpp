// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/MinuteField.h"

#include "core/AppRule.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <limits>

namespace lullwick {

namespace {

// Keeps a number of minutes in `minutes_` and shows it in an edit box. The owner sets it silently
// through `setMinutes()`; the user's input goes through `commit()`, which reads the box, brings
// the number into range, stores it and emits `committed`. Assistive technology takes that same
// path when it sets a value. The accessible interface finds the field as the parent of the box, so
// a `MinuteEdit` must stay a direct child of its `MinuteField`.
MinuteField* fieldOf(QWidget* edit) {
    return qobject_cast<MinuteField*>(edit->parentWidget());
}

// A spin-box-like element: name, "{n} minutes" as value, and the value settable.
class MinuteEditAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit MinuteEditAccessible(QWidget* edit) : QAccessibleWidget(edit, QAccessible::SpinBox) {}

    // Qt reaches the value methods only through this call. The cast moves the pointer to the
    // second base class, which a bare `this` turned into `void*` would miss.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        MinuteField* field = fieldOf(widget());
        // Speaks the stored minutes, not text that is still being typed.
        if (t == QAccessible::Value && field != nullptr) {
            return MinuteField::accessibleValue(field->minutes());
        }
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override {
        MinuteField* field = fieldOf(widget());
        return field != nullptr ? QVariant(qlonglong(field->minutes())) : QVariant();
    }
    // Goes through the box and `commit()`, so the value is limited and announced like a typed one:
    // 2000 ends up as 720. A disabled field ignores the request.
    void setCurrentValue(const QVariant& value) override {
        MinuteField* field = fieldOf(widget());
        if (field != nullptr && field->isEnabled()) {
            field->edit()->setText(QString::number(value.toLongLong()));
            field->commit();
        }
    }
    QVariant maximumValue() const override { return qlonglong(AppRule::minuteRange.upperBound); }
    QVariant minimumValue() const override { return qlonglong(AppRule::minuteRange.lowerBound); }
    QVariant minimumStepSize() const override { return 1; }
};

// Compares with the name from the meta-object, which includes the namespace. Null leaves other
// objects to Qt's other factories.
QAccessibleInterface* minuteEditFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(MinuteEdit::staticMetaObject.className()) &&
        object->isWidgetType()) {
        return new MinuteEditAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

} // namespace

void MinuteEdit::keyPressEvent(QKeyEvent* event) {
    // Keys that carry no text, such as Alt with an arrow, still reach the line edit. An ignored
    // event travels on to the parent widget.
    if ((event->modifiers() & (Qt::AltModifier | Qt::MetaModifier)) != 0 &&
        !event->text().isEmpty()) {
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

MinuteField::MinuteField(QWidget* parent)
    : QWidget(parent), edit_(new MinuteEdit(this)), opacity_(new QGraphicsOpacityEffect(this)) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(minuteEditFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled)

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new QLabel(tr("after"), this));
    edit_->setFixedWidth(editWidth);
    edit_->setPlaceholderText(tr("Minutes"));
    edit_->setAlignment(Qt::AlignRight);
    edit_->setText(shownText(minutes_));
    layout->addWidget(edit_);
    layout->addWidget(new QLabel(tr("min"), this));

    opacity_->setOpacity(1);
    opacity_->setEnabled(false);
    setGraphicsEffect(opacity_);

    // Sent on Return and when focus leaves a changed box.
    connect(edit_, &QLineEdit::editingFinished, this, &MinuteField::commit);
}

QString MinuteField::shownText(std::int64_t minutes) const {
    QLocale locale;
    // Keeps separators out of the box: a stored 1500 shows as "1500", not "1,500".
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(static_cast<qlonglong>(minutes));
}

QString MinuteField::accessibleValue(std::int64_t minutes) {
    return tr("%n minutes", nullptr, static_cast<int>(minutes));
}

void MinuteField::setMinutes(std::int64_t minutes) {
    // Stored even if the box is left alone below, so that `commit()` falls back to this value when
    // the typed text is no number.
    minutes_ = minutes;
    // A redraw of the row must not take away what the user is typing.
    if (edit_->hasFocus() && edit_->isModified()) {
        return;
    }
    const QString text = shownText(minutes);
    // Setting the same text again would still move the cursor and drop the selection and undo
    // history.
    if (edit_->text() != text) {
        edit_->setText(text);
    }
}

void MinuteField::setAccessibleLabel(const QString& label) {
    edit_->setAccessibleName(label);
}

void MinuteField::setInapplicable(bool inapplicable) {
    setEnabled(!inapplicable);
    opacity_->setOpacity(inapplicable ? dimmedOpacity : 1.0);
    // The effect costs an off-screen pass on every paint; leave it off at full opacity.
    opacity_->setEnabled(inapplicable);
}

qreal MinuteField::opacity() const {
    // A disabled effect does not dim anything, whatever opacity it holds.
    return opacity_->isEnabled() ? opacity_->opacity() : 1.0;
}

// Typed "15" gives 15, "0" gives 1 and "9000" gives 720, while "abc" restores the old number.
// Numbers are read in the user's locale, as `shownText()` writes them.
void MinuteField::commit() {
    const QString text = edit_->text().trimmed();
    bool ok = false;
    const qlonglong typed = QLocale().toLongLong(text, &ok);
    std::int64_t value = 0;
    if (ok) {
        value = AppRule::clampMinutes(typed);
    } else if (static const QRegularExpression digits(QStringLiteral("^[+-]?\\d+$"));
               digits.match(text).hasMatch()) {
        // Too long for any integer, but still a whole number: far above or below the range.
        value = text.startsWith(QLatin1Char('-')) ? AppRule::minuteRange.lowerBound
                                                  : AppRule::minuteRange.upperBound;
    } else {
        // Returns before the signal, so the owner hears nothing of rejected text.
        edit_->setText(shownText(minutes_));
        return;
    }
    // Value and text are both settled before the signal, because a receiver may call
    // `setMinutes()` at once. `setText` also clears the modified mark, without which that call
    // would leave the box untouched. The signal is sent even if the value is the same as before.
    minutes_ = value;
    edit_->setText(shownText(value));
    emit committed(value);
}

} // namespace lullwick
