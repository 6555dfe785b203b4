#include "tavlo/ui/controls/clamped_label.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>

using namespace tavlo;

namespace {

struct ClampedDirectionCase {
    const char* name;
    const char16_t* text;
    Qt::LayoutDirection own;
};

QImage clampedLabelPicture(const ClampedDirectionCase& c, Qt::LayoutDirection program)
{
    const Qt::LayoutDirection before = QGuiApplication::layoutDirection();
    QGuiApplication::setLayoutDirection(program);
    ClampedLabel label(QString::fromUtf16(c.text), 2);
    label.setLayoutDirection(c.own);
    label.resize(label.sizeHint());
    const QImage picture = label.grab().toImage();
    QGuiApplication::setLayoutDirection(before);
    return picture;
}

} // namespace

// A label told which way it reads paints that way whatever the program's direction: a folder's
// path keeps its leading slash at the left in the Arabic program, an Arabic name its full stop at
// the left in the English one.
TEST(ClampedLabelTest, PaintsInItsOwnDirectionWhateverTheProgramsIs)
{
    const ClampedDirectionCase cases[] = {
        { "path in the Arabic program", u"/tmp/shop/Backups", Qt::LeftToRight },
        { "Arabic in the English program", u"مجلد النسخ.", Qt::RightToLeft },
    };
    for (const ClampedDirectionCase& c : cases) {
        const Qt::LayoutDirection other = c.own == Qt::LeftToRight ? Qt::RightToLeft : Qt::LeftToRight;
        EXPECT_EQ(clampedLabelPicture(c, c.own), clampedLabelPicture(c, other)) << c.name;
    }
}
