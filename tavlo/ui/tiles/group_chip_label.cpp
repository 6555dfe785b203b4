/*
 * Sets a chip's name and count side by side and colours them for the fill they stand on. setInk()
 * stores the two colours that paintCount() works from; setCount() and palette changes run
 * paintCount() again. Until a valid ink is set, the count takes its colour from the widget's
 * palette.
 */
#include "tavlo/ui/tiles/group_chip_label.h"

#include "quv_ui/src/colour_ops.h"
#include "quv_ui/src/fx.h"
#include "tavlo/core/format.h"
#include "tavlo/ui/controls/controls_look.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace tavlo {

GroupChipLabel::GroupChipLabel(const QString& name, std::optional<qint64> count, QWidget* parent)
    : QWidget(parent)
    , _name(new QLabel(name, this))
    , _count(new QLabel(this))
{
    // Lets clicks on the text fall through to the chip button underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    _name->setObjectName(QStringLiteral("chipName"));
    _name->setFont(look::textFont(15));
    _count->setObjectName(QStringLiteral("chipCount"));
    _count->setFont(look::textFont(13));
    row->addWidget(_name);
    row->addWidget(_count);
    setCount(count);
}

QString GroupChipLabel::name() const
{
    return _name->text();
}

QString GroupChipLabel::countText() const
{
    // isHidden() is true only after an explicit hide, so the text is also right before the window
    // is first shown.
    return _count->isHidden() ? QString() : _count->text();
}

void GroupChipLabel::setCount(std::optional<qint64> count)
{
    if (count) {
        // Counts are shown left to right inside Arabic text too.
        _count->setText(QStringLiteral("(") + Fmt::qty(double(*count)) + QStringLiteral(")"));
        _count->show();
    } else {
        _count->clear();
        _count->hide();
    }
    paintCount();
}

void GroupChipLabel::setInk(const QColor& text, const QColor& fill)
{
    if (text == _ink && fill == _fill)
        return;
    _ink = text;
    _fill = fill;
    // Under the application's style sheet a label keeps only a colour given as a style.
    _name->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
    paintCount();
}

void GroupChipLabel::changeEvent(QEvent* event)
{
    // No loop arises here: paintCount() changes the palette of the count label, not of this
    // widget.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        paintCount();
}

void GroupChipLabel::paintCount()
{
    QColor colour = _ink.isValid() ? _ink : palette().color(QPalette::WindowText);
    if (!colour.isValid())
        colour = quv::tavloTheme().scheme.onSurface;
    constexpr double readable = 4.5;
    double opacity = 0.7;
    if (_fill.isValid()) {
        // Raises the opacity in steps of 0.05 until the blended colour reaches the contrast: if
        // 0.7 gives 3.9 and 0.75 gives 4.6, it stops at 0.75. At 1.0 it stops whatever the
        // contrast, and without a known fill 0.7 stays.
        while (opacity < 1.0
            && quv::contrast(quv::over(quv::withOpacity(colour, opacity), _fill), _fill) < readable)
            opacity = std::min(1.0, opacity + 0.05);
    }
    colour.setAlphaF(float(opacity));
    if (_ink.isValid()) {
        _count->setStyleSheet(QStringLiteral("color: rgba(%1, %2, %3, %4);")
                                  .arg(colour.red())
                                  .arg(colour.green())
                                  .arg(colour.blue())
                                  .arg(colour.alpha()));
        return;
    }
    QPalette p = _count->palette();
    p.setColor(QPalette::WindowText, colour);
    _count->setPalette(p);
}

} // namespace tavlo
