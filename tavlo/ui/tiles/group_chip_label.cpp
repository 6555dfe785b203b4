#include "tavlo/ui/tiles/group_chip_label.h"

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

void GroupChipLabel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        paintCount();
}

void GroupChipLabel::paintCount()
{
    QColor colour = palette().color(QPalette::WindowText);
    if (!colour.isValid())
        colour = quv::tavloTheme().scheme.onSurface;
    colour.setAlphaF(0.7f);
    QPalette p = _count->palette();
    p.setColor(QPalette::WindowText, colour);
    _count->setPalette(p);
}

} // namespace tavlo
