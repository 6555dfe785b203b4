#include "tavlo/ui/controls/short_body.h"

#include "tavlo/ui/controls/controls_look.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/short_lookup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tavlo {

namespace {

// A wrapping row of icon-and-phrase chips.
class PointFlow : public QWidget {
public:
    explicit PointFlow(const QList<ShortPoint>& points, QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("pointChips"));
        for (const ShortPoint& point : points) {
            auto* chip = new QWidget(this);
            chip->setObjectName(QStringLiteral("pointChip"));
            chip->setAttribute(Qt::WA_StyledBackground);
            chip->setStyleSheet(QStringLiteral("#pointChip { background: %1; border-radius: 12px; }")
                                    .arg(look::coatShade().name()));
            auto* row = new QHBoxLayout(chip);
            row->setContentsMargins(10, 6, 10, 6);
            row->setSpacing(6);
            auto* icon = new QLabel(point.icon, chip);
            icon->setFont(look::iconFont(17));
            auto* phrase = new QLabel(point.text, chip);
            QFont font = look::textFont(13);
            font.setWeight(QFont::DemiBold);
            phrase->setFont(font);
            row->addWidget(icon);
            row->addWidget(phrase);
            _chips.append(chip);
        }
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override
    {
        int w = 0;
        for (QWidget* chip : _chips)
            w += chip->sizeHint().width() + gap;
        return { std::max(0, w - gap), heightForWidth(std::max(0, w - gap)) };
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(width(), true); }

private:
    static constexpr int gap = 8;

    int place(int width, bool apply) const
    {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        int x = 0, y = 0, lineHeight = 0;
        for (QWidget* chip : _chips) {
            const QSize size = chip->sizeHint();
            if (x > 0 && x + size.width() > width) {
                x = 0;
                y += lineHeight + gap;
                lineHeight = 0;
            }
            if (apply) {
                const int w = std::min(size.width(), width);
                chip->setGeometry(rtl ? width - x - w : x, y, w, size.height());
            }
            x += size.width() + gap;
            lineHeight = std::max(lineHeight, size.height());
        }
        return _chips.isEmpty() ? 0 : y + lineHeight;
    }

    QList<QWidget*> _chips;
};

} // namespace

ShortBody::ShortBody(const L* l, const QString& text, const QString& shortKey, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _hint = new HintText(l, text, shortKey, this);
    column->addWidget(_hint, 0, Qt::AlignLeading);
    const std::optional<ShortHint> entry = lookUpShort(l, text, shortKey);
    if (entry && !entry->points.isEmpty()) {
        column->addSpacing(12);
        column->addWidget(new PointFlow(entry->points, this));
        for (const ShortPoint& point : entry->points)
            _points.append(point.text);
    }
    column->addStretch(1);
}

} // namespace tavlo
