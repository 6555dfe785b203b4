#include "tiles_fixture.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "quv_ui/src/palette.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/ui/sale/ticket_bar.h"
#include "tavlo/ui/tiles/group_chip_label.h"
#include "tavlo/ui/tiles/group_chips.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>

#include <algorithm>
#include <cmath>
#include <map>

namespace tavlo::test {
namespace {

// WCAG 2 relative luminance and contrast ratio, written out here so that the check does not lean
// on the kit's own arithmetic.
double wcagLuminance(const QColor& c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double wcagContrast(const QColor& a, const QColor& b)
{
    const double la = wcagLuminance(a);
    const double lb = wcagLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour painted most often inside the chip, away from its rounded border: its fill.
QColor paintedFill(const QImage& image)
{
    std::map<QRgb, int> seen;
    for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y) {
        for (int x = 4; x < image.width() - 4; ++x)
            ++seen[image.pixel(x, y) | 0xFF000000u];
    }
    const auto most = std::max_element(
        seen.begin(), seen.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return QColor::fromRgb(most->first);
}

// The text colour a label paints, over the fill it stands on.
QColor paintedInk(const QLabel* label, const QColor& fill)
{
    const QColor ink = label->palette().color(label->foregroundRole());
    const double a = ink.alphaF();
    return QColor::fromRgbF(float(ink.redF() * a + fill.redF() * (1 - a)),
        float(ink.greenF() * a + fill.greenF() * (1 - a)), float(ink.blueF() * a + fill.blueF() * (1 - a)));
}

// Of the pixels the label covers, the one that stands out most from the fill: the glyphs as drawn.
double strongestPainted(const QImage& image, const QRect& area, const QColor& fill)
{
    double best = 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.rect().contains(x, y))
                best = std::max(best, wcagContrast(QColor::fromRgb(image.pixel(x, y)), fill));
        }
    }
    return best;
}

class ChipContrastTest : public TilesTest {
protected:
    void TearDown() override
    {
        quv::QuvTheme::use(quv::QuvTheme::appDefault());
        TilesTest::TearDown();
    }

    struct Shown {
        QString what;
        const QLabel* label;
    };

    // Checks every label of `chip` against the chip's fill as painted on screen.
    void expectReadable(const QString& palette, QAbstractButton* chip, const QList<Shown>& labels)
    {
        // A palette change reaches the chip through queued polish and repaint events: on a busy
        // machine the first picture can still be part old. Wait until two pictures agree.
        // The ink a label is given can follow its chip's repaint by an event, so wait for the labels
        // to be readable too: a chip that stays unreadable still fails, at the end of the wait.
        QImage image = chip->grab().toImage();
        spinUntil([&] {
            QCoreApplication::processEvents();
            const QImage again = chip->grab().toImage();
            const bool settled = again == image;
            image = again;
            if (!settled)
                return false;
            const QColor fill = paintedFill(image);
            return std::all_of(labels.begin(), labels.end(), [&](const Shown& shown) {
                return shown.label->isHidden() || wcagContrast(paintedInk(shown.label, fill), fill) >= 4.5;
            });
        });
        const QColor fill = paintedFill(image);
        for (const Shown& shown : labels) {
            if (shown.label->isHidden())
                continue;
            SCOPED_TRACE((palette + QStringLiteral(" ") + shown.what).toStdString());
            const QColor ink = paintedInk(shown.label, fill);
            const double ratio = wcagContrast(ink, fill);
            EXPECT_GE(ratio, 4.5) << "ink " << ink.name().toStdString() << " on "
                                  << fill.name().toStdString();
            // The glyphs as drawn reach that ink: the label is not painted over in another colour.
            const QRect area(shown.label->mapTo(chip, QPoint(0, 0)), shown.label->size());
            EXPECT_GE(strongestPainted(image, area, fill), std::min(4.5, ratio * 0.9));
        }
    }
};

// Each palette is light or dark in itself ("night" is the dark one), so the table runs over all
// of them.
TEST_F(ChipContrastTest, SelectedAndPlainChipsAreReadableInEveryPalette)
{
    const qint64 drinks = addGroup(QStringLiteral("مشروبات"));
    addItem(QStringLiteral("شاي"), drinks);
    addItem(QStringLiteral("ماء"));
    const qint64 first = await(database->posting().holdInvoice(22, QString(), QStringLiteral("{}")));
    const qint64 second
        = await(database->posting().holdInvoice(22, QStringLiteral("Table 4"), QStringLiteral("{}")));

    auto* groups = add<GroupChips>(
        drinks, [](qint64) {}, QMargins(8, 0, 8, 0), false);
    groups->resize(600, 60);
    groups->show();
    auto* tickets = add<TicketBar>(
        22, second, [](std::optional<qint64>) {}, [](const db::HeldInvoice&) {});
    tickets->move(0, 80);
    tickets->resize(600, 40);
    tickets->show();
    ASSERT_TRUE(spinUntil([&] {
        return groups->chipIds() == std::vector<qint64> { 0, drinks, -1 } && groups->hasCounts()
            && tickets->tickets().size() == 2;
    }));

    ASSERT_EQ(quv::QuvPalette::all().size(), 7);
    for (const quv::QuvPalette* palette : quv::QuvPalette::all()) {
        quv::QuvTheme::use(*palette);
        quv::tavloTheme().applyTo(*qApp);
        QCoreApplication::processEvents();
        const QString name
            = palette->id + (palette->dark ? QStringLiteral(" (dark)") : QStringLiteral(" (light)"));
        ASSERT_TRUE(groups->chip(drinks)->isChecked());
        ASSERT_TRUE(tickets->ticketChip(second)->isChecked());
        for (const qint64 id : { drinks, qint64(0), qint64(-1) }) {
            GroupChipLabel* label = groups->chipLabel(id);
            expectReadable(name + QStringLiteral(" group chip %1").arg(id), groups->chip(id),
                { { QStringLiteral("name"), label->nameLabel() },
                    { QStringLiteral("count"), label->countLabel() } });
        }
        for (QAbstractButton* chip :
            { tickets->newTicketChip(), tickets->ticketChip(first), tickets->ticketChip(second) }) {
            expectReadable(name + QStringLiteral(" ") + chip->objectName(), chip,
                { { QStringLiteral("label"), chip->findChild<QLabel*>() } });
        }
    }
}

} // namespace
} // namespace tavlo::test
