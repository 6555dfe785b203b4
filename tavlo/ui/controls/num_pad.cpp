/*
 * Lays out a four-row keypad and turns its taps into text changes on one of the given inputs. An
 * event filter on the inputs watches for focus: it picks the current field and arms _replaceNext,
 * which the next accepted key uses up. Keys go through press(), which reads the field's text,
 * changes it and hands it to write(). The fields are attached on the first show and released in
 * the destructor, not when the pad is hidden.
 */
#include "tavlo/ui/controls/num_pad.h"

#include "tavlo/ui/controls/controls_look.h"

#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleHints>
#include <QTimer>

namespace tavlo {

NumPad::NumPad(QList<QLineEdit*> fields, KeyboardExclusions* exclusions, QWidget* parent)
    : QWidget(parent)
    , _exclusions(exclusions)
{
    // Held as guarded pointers, so a field destroyed before the pad reads as null and is skipped.
    for (QLineEdit* field : fields)
        _fields.append(field);

    // The digits run left to right in both languages.
    setLayoutDirection(Qt::LeftToRight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);

    const QStringList keys { "7", "8", "9", "4", "5", "6", "1", "2", "3", ".", "0", backspaceKey };
    _holdTimer = new QTimer(this);
    _holdTimer->setSingleShot(true);
    _holdTimer->setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    connect(_holdTimer, &QTimer::timeout, this, [this] {
        _held = true;
        longPressBackspace();
    });

    for (int i = 0; i < keys.size(); ++i) {
        const QString key = keys[i];
        auto* button = new QPushButton(this);
        button->setObjectName(key);
        // A key that took the focus would pull it from the input, and returning there would arm
        // _replaceNext again in the middle of a number.
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(72, 52);
        button->setStyleSheet(look::keyStyle());
        if (key == backspaceKey) {
            button->setIcon(look::icon(look::Glyph::Backspace, look::ink()));
            button->setIconSize(QSize(22, 22));
            // Backspace has two meanings: the timer starts on press and is stopped on release, so
            // it fires only if the key is held for the platform's press-and-hold interval.
            connect(button, &QPushButton::pressed, this, [this] {
                _held = false;
                _holdTimer->start();
            });
            connect(button, &QPushButton::released, this, [this] { _holdTimer->stop(); });
            connect(button, &QPushButton::clicked, this, [this] {
                // The click arrives after the release that ends a long press; the field is already
                // emptied then, so that click is swallowed.
                if (!_held)
                    press(backspaceKey);
                _held = false;
            });
        } else {
            button->setFont(look::textFont(22));
            button->setText(key);
            connect(button, &QPushButton::clicked, this, [this, key] { press(key); });
        }
        // Three keys to a row: index 11, backspace, lands in row 3, column 2.
        grid->addWidget(button, i / 3, i % 3);
    }
}

NumPad::~NumPad()
{
    // The exclusions object is not owned and has to outlive an attached pad, because the fields
    // are handed back here.
    detach();
}

void NumPad::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    attach();
}

void NumPad::attach()
{
    // A second show must not register the fields again.
    if (_attached)
        return;
    _attached = true;
    for (const auto& field : _fields) {
        if (!field)
            continue;
        if (_exclusions)
            _exclusions->exclude(field);
        field->installEventFilter(this);
    }
}

void NumPad::detach()
{
    if (!_attached)
        return;
    _attached = false;
    for (const auto& field : _fields) {
        if (!field)
            continue;
        field->removeEventFilter(this);
        if (_exclusions)
            _exclusions->include(field);
    }
}

bool NumPad::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        for (int i = 0; i < _fields.size(); ++i) {
            if (_fields[i] == watched) {
                _current = i;
                // Armed on each return of the focus, even to the same field.
                _replaceNext = true;
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

QLineEdit* NumPad::current() const
{
    if (_current < 0 || _current >= _fields.size())
        return nullptr;
    return _fields[_current];
}

void NumPad::write(const QString& text)
{
    if (QLineEdit* field = current())
        field->setText(text); // puts the caret at the end, no selection
}

void NumPad::press(const QString& key)
{
    QLineEdit* field = current();
    if (!field)
        return;
    QString text = field->text();
    // Backspace edits the text even right after focus: "125" becomes "12", and a following 7 gives
    // "127" instead of replacing it. On an empty text nothing is removed.
    if (key == backspaceKey) {
        _replaceNext = false;
        text.chop(1);
        write(text);
        return;
    }
    const bool point = key == QLatin1String(".");
    const bool digit = key.size() == 1 && key[0] >= QLatin1Char('0') && key[0] <= QLatin1Char('9');
    // An unknown key leaves before _replaceNext is touched, so the next real key still replaces.
    if (!point && !digit)
        return;
    // With "125" freshly focused, 7 gives "7", then the point gives "7." and a second point is
    // ignored. A point as the first key gives "0.".
    if (_replaceNext)
        text.clear();
    _replaceNext = false;
    if (point) {
        if (!text.contains(QLatin1Char('.')))
            write(text.isEmpty() ? QStringLiteral("0.") : text + QLatin1Char('.'));
        return;
    }
    write(text + key);
}

void NumPad::longPressBackspace()
{
    _replaceNext = false;
    write(QString());
}

} // namespace tavlo
