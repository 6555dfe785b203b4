#pragma once

#include "tavlo/db/item_view.h"
#include "tavlo/db/schema/tables.h"

#include <QString>

namespace tavlo::test {

// Items and currencies made by hand, for the rules that read only the rows given to them.
struct HandItems {
    static db::ItemView handItem(qint64 mid, const QString& aNa, double price4, double price3 = 0)
    {
        db::ItemView v;
        v.mat.mid = mid;
        v.mat.aNa = aNa;
        v.mat.eNa = aNa + QStringLiteral(" en");
        v.mat.code = QStringLiteral("c%1").arg(mid);
        v.price.mid = mid;
        v.price.price4 = price4;
        v.price.price3 = price3;
        return v;
    }

    static db::Currency currency(qint64 cid, const QString& code, double price, bool main = false)
    {
        db::Currency c;
        c.cid = cid;
        c.code = code;
        c.aNa = code;
        c.price = price;
        c.isMain = main ? 1 : 0;
        return c;
    }
};

} // namespace tavlo::test
