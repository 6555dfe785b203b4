/*
 * Computes the amounts of one invoice line from its stored inputs and writes the line for a held
 * ticket. The amounts form a chain: the gross feeds a percent discount, and both feed the amount
 * after discount. As each is worked out again at every call, quantity, price and discount can be
 * changed directly without a refresh step.
 */
#include "tavlo/documents/invoice_line.h"

#include "tavlo/core/discount.h"
#include "tavlo/core/format.h"

#include <nlohmann/json.hpp>

#include <atomic>

namespace tavlo {

// `key` is no parameter: its default initialiser draws a new one from nextKey here, while copying
// a line takes over the key of the original.
InvoiceLine::InvoiceLine(db::ItemView item, int unitNo, double cu, std::optional<qint64> uid,
    QString unitName, double qty, double price, double taxRate, double dis, std::optional<double> disPct,
    std::optional<QString> lnGuid, std::vector<db::XAnswer> answers)
    : item(std::move(item))
    , unitNo(unitNo)
    , cu(cu)
    , uid(uid)
    , unitName(std::move(unitName))
    , qty(qty)
    , price(price)
    , disAmt(dis)
    , disPct(disPct)
    , taxRate(taxRate)
    , lnGuid(std::move(lnGuid))
    , answers(std::move(answers))
{
}

quint64 InvoiceLine::nextKey()
{
    static std::atomic<quint64> last { 0 };
    return ++last;
}

double InvoiceLine::gross() const
{
    return r2(qty * price);
}

double InvoiceLine::dis() const
{
    // A set percent wins and disAmt is ignored: 3 x 10 at 10 percent gives 3, and the amount
    // follows when the quantity changes.
    return disPct ? Discount::toAmount(gross(), *disPct) : disAmt;
}

double InvoiceLine::afterDis() const
{
    return r2(gross() - dis());
}

QString InvoiceLine::qtyText() const
{
    return Fmt::qtyOf(qty, item.mat.scaleItem == 1, item.digits());
}

QString InvoiceLine::answersText() const
{
    QStringList texts;
    for (const db::XAnswer& a : answers) {
        if (!a.text.isEmpty())
            texts.append(a.text);
    }
    return texts.join(QStringLiteral(" / "));
}

nlohmann::ordered_json InvoiceLine::toJson() const
{
    using Json = nlohmann::ordered_json;
    Json line;
    line["mid"] = item.mat.mid;
    line["unitNo"] = unitNo;
    line["cu"] = cu;
    // Written as null when there is none, so the key is present in every line.
    line["uid"] = uid ? Json(*uid) : Json(nullptr);
    line["unitName"] = unitName.toStdString();
    line["qty"] = qty;
    line["price"] = price;
    line["dis"] = dis();
    line["disPct"] = disPct ? Json(*disPct) : Json(nullptr);
    line["taxRate"] = taxRate;
    line["xcenter"] = db::XAnswer::encode(answers).toStdString();
    return line;
}

} // namespace tavlo
