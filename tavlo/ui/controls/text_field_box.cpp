/*
 * Turns the focused object into the rectangle and window that the touch keyboard is told about.
 * Two dynamic properties, set on widgets beforehand, steer the answer: one marks the frame to
 * report in place of the bare control, the other makes the lookup answer none. Nothing is cached,
 * so each lookup reads the widgets as they are at that moment.
 */
#include "tavlo/ui/controls/text_field_box.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>
#include <QWindow>

namespace tavlo {

namespace {

const char* const decoratedProperty = "tavloDecoratedField";
const char* const noKeyboardProperty = "tavloNoSystemKeyboard";

// The text input among `widget` and its ancestors (a spin box's or a combo box's line edit
// counts as its owner's), or null.
QWidget* editableOf(QWidget* widget)
{
    // The walk stops after a window, so an input in a parent window is not taken for one in the
    // dialog above it.
    for (QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)
            || qobject_cast<QAbstractSpinBox*>(w))
            return w;
        if (auto* combo = qobject_cast<QComboBox*>(w))
            return combo->isEditable() ? combo : nullptr;
    }
    return nullptr;
}

bool readOnly(QWidget* edit)
{
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        return line->isReadOnly();
    if (auto* text = qobject_cast<QTextEdit*>(edit))
        return text->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(edit))
        return plain->isReadOnly();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(edit))
        return spin->isReadOnly();
    // An editable combo box falls through to here and counts as writable.
    return false;
}

} // namespace

void TextFieldBox::markDecorated(QWidget* box)
{
    box->setProperty(decoratedProperty, true);
}

void TextFieldBox::setNoKeyboard(QWidget* input, bool on)
{
    input->setProperty(noKeyboardProperty, on);
}

std::optional<KeyboardField> TextFieldBox::of(QObject* focus)
{
    auto* widget = qobject_cast<QWidget*>(focus);
    if (!widget || !widget->isVisible())
        return std::nullopt;
    QWidget* edit = editableOf(widget);
    // The no-keyboard mark counts on the input found and on the focused widget inside it. An unset
    // property reads as false.
    if (!edit || readOnly(edit) || edit->property(noKeyboardProperty).toBool()
        || widget->property(noKeyboardProperty).toBool())
        return std::nullopt;
    QWidget* box = widget;
    int level = 0;
    // Tests the focused widget first and at most 40 widgets in all, so the 39th ancestor is the
    // last one seen. The nearest marked widget wins; without one, the box stays the focused widget
    // itself.
    for (QWidget* w = widget; w && level < maxLevels;
         w = w->isWindow() ? nullptr : w->parentWidget(), ++level) {
        if (w->property(decoratedProperty).toBool()) {
            box = w;
            break;
        }
    }
    QWidget* top = box->window();
    // A top-level widget has no QWindow until its native window is created, and the result carries
    // that pointer.
    if (!box->isVisible() || !top->windowHandle() || box->size().isEmpty())
        return std::nullopt;
    return KeyboardField { QRectF(box->mapTo(top, QPoint(0, 0)), box->size()), top->windowHandle() };
}

} // namespace tavlo
