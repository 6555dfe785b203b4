/*
 * Stacks a hint over the chips of its points, looking the points up once, at construction, with
 * the same text and key that the hint is given.
 */
#include "tavlo/ui/controls/short_body.h"

#include "quv_ui/src/more.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/short_lookup.h"

#include <QVBoxLayout>

namespace tavlo {

ShortBody::ShortBody(const L* l, const QString& text, const QString& shortKey, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _hint = new HintText(l, text, shortKey, this);
    // Full width: an aligned item gets its size hint, so a wrapping text would be cut off.
    column->addWidget(_hint);
    const std::optional<ShortHint> entry = lookUpShort(l, text, shortKey);
    // An entry without points counts like no entry: the hint stands alone and pointTexts() is
    // empty.
    if (entry && !entry->points.isEmpty()) {
        QList<quv::PointChips::Point> chips;
        for (const ShortPoint& point : entry->points) {
            chips.append({ char32_t(point.icon), point.phrase });
            _points.append(point.phrase);
        }
        column->addSpacing(12);
        column->addWidget(new quv::PointChips(std::move(chips), this));
    }
    // Takes the spare height, so that hint and chips stay together at the top.
    column->addStretch(1);
}

} // namespace tavlo
