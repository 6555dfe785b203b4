#pragma once

#include "tavlo/ui/tiles/item_tile_panel.h"

#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/schema/mat_categories_table.h"
#include "tavlo/db/schema/mats_table.h"
#include "ui/page_fixture.h"

#include <QBuffer>
#include <QImage>

#include <memory>
#include <vector>

namespace tavlo::test {

// A page test with a small catalogue: items, groups and pictures written through the database.
class TilesTest : public PageTest {
protected:
    qint64 addItem(const QString& name, std::optional<qint64> group = std::nullopt, const QString& code = {},
        double price = 1.0)
    {
        db::MatsCompanion m;
        m.aNa = name;
        m.code = code;
        if (group)
            m.catId = *group;
        return await(database->catalogue().saveItem(std::move(m), price, 0.0));
    }
    void setGroup(qint64 mid, std::optional<qint64> group)
    {
        db::MatsCompanion m;
        m.mid = mid;
        m.catId = group;
        await(database->catalogue().saveItem(std::move(m), 1.0, 0.0));
    }
    qint64 addGroup(const QString& name)
    {
        db::MatCategoriesCompanion g;
        g.aNa = name;
        return await(database->catalogue().saveGroup(std::move(g)));
    }
    void setPicture(qint64 mid, const QString& text)
    {
        await(database->catalogue().saveItemPictures(mid, { text }));
    }

    // A small PNG picture as stored picture text.
    static QString pngText(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return QString::fromLatin1(bytes.toBase64());
    }

    // A panel with plain inputs; the test may change them before showing it.
    ItemTilePanel* panel(TileInputs inputs = {})
    {
        if (!inputs.qtyOf)
            inputs.qtyOf = [](const db::ItemView&) { return 0.0; };
        if (!inputs.priceOf)
            inputs.priceOf = [](const db::ItemView& v) { return v.price.price1; };
        if (!inputs.stockOf)
            inputs.stockOf = [](const db::ItemView& v) { return std::optional<double>(v.stock); };
        auto* p = add<ItemTilePanel>(std::move(inputs));
        p->resize(700, 500);
        p->show();
        return p;
    }

    // The Arabic names of the items the panel shows, in order; empty while nothing arrived.
    static std::vector<QString> names(const ItemTilePanel* p)
    {
        std::vector<QString> out;
        for (int i = 0; i < p->shownCount(); ++i)
            out.push_back(p->shownItem(i)->mat.aNa);
        return out;
    }
    // Runs the event loop until the panel shows exactly these names.
    static bool shows(const ItemTilePanel* p, std::vector<QString> expected)
    {
        return spinUntil([&] { return names(p) == expected; });
    }
};

} // namespace tavlo::test
