// Kept FIFO tails: where each item's walk ended, so that a sale posted after an item's last move is
// costed without reading the item's history again. Triggers on every table a walk reads delete an
// item's tail as soon as anything it was walked from changes, whoever writes.
#include "tavlo/db/posting/posting.h"
#include "tavlo/db/schema_setup/schema_setup.h"

#include <QLocale>

#include <cmath>

namespace tavlo::db::posting {

namespace {

constexpr QChar kSep = QLatin1Char('|');

QString tailNumber(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// Reads the fields of a kept tail in turn; any misfit leaves it failed.
class TailReader {
public:
    explicit TailReader(QStringView text)
        : _text(text)
    {
    }

    QStringView field()
    {
        if (_failed || _at > _text.size()) {
            _failed = true;
            return {};
        }
        qsizetype end = _text.indexOf(kSep, _at);
        if (end < 0)
            end = _text.size();
        const QStringView f = _text.mid(_at, end - _at);
        _at = end + 1;
        return f;
    }

    double real()
    {
        bool ok = false;
        const double v = field().toDouble(&ok);
        if (!ok || !std::isfinite(v))
            _failed = true;
        return v;
    }

    qint64 whole()
    {
        bool ok = false;
        const qint64 v = field().toLongLong(&ok);
        if (!ok)
            _failed = true;
        return v;
    }

    // Exactly n characters, then the separator or the end.
    QStringView chars(qint64 n)
    {
        if (_failed || n < 0 || n > _text.size() - _at) {
            _failed = true;
            return {};
        }
        const QStringView f = _text.mid(_at, qsizetype(n));
        _at += qsizetype(n);
        if (_at < _text.size() && _text[_at] != kSep)
            _failed = true;
        ++_at;
        return f;
    }

    bool atEnd() const { return _at >= _text.size(); }
    bool failed() const { return _failed; }

private:
    QStringView _text;
    qsizetype _at = 0;
    bool _failed = false;
};

} // namespace

QString fifoTailText(const FifoTail& tail)
{
    QString text = QStringLiteral("1|%1|%2").arg(tailNumber(tail.lastCost)).arg(tail.layers.size());
    for (const FifoLayer& layer : tail.layers) {
        text += kSep + tailNumber(layer.qty) + kSep + tailNumber(layer.cost) + kSep;
        if (layer.tag)
            text += QString::number(layer.tag->size()) + kSep + *layer.tag;
        else
            text += QStringLiteral("-1");
    }
    return text;
}

std::optional<FifoTail> fifoTailFromText(QStringView text, qint64 lastDate)
{
    TailReader r(text);
    FifoTail tail;
    tail.lastDate = lastDate;
    if (r.whole() != 1)
        return std::nullopt;
    tail.lastCost = r.real();
    const qint64 count = r.whole();
    if (r.failed() || count < 0 || count > text.size())
        return std::nullopt;
    for (qint64 i = 0; i < count && !r.failed(); ++i) {
        FifoLayer layer;
        layer.qty = r.real();
        layer.cost = r.real();
        const qint64 tagSize = r.whole();
        if (tagSize != -1)
            layer.tag = r.chars(tagSize).toString();
        tail.layers.push_back(std::move(layer));
    }
    if (r.failed() || !r.atEnd())
        return std::nullopt;
    return tail;
}

bool fifoTailKeepable(const FifoTail& tail)
{
    if (!std::isfinite(tail.lastCost))
        return false;
    for (const FifoLayer& layer : tail.layers) {
        if (!std::isfinite(layer.qty) || !std::isfinite(layer.cost))
            return false;
    }
    return true;
}

std::unordered_map<qint64, KeptFifoTail> readFifoTails(DbContext& c, const std::vector<qint64>& mids)
{
    std::unordered_map<qint64, KeptFifoTail> tails;
    if (mids.empty())
        return tails;
    schema_setup::armFifoTails(c);
    QStringList marks;
    SqlArgs args;
    for (qint64 mid : mids) {
        marks << QStringLiteral("?");
        args.emplace_back(mid);
    }
    for (const SqlRow& r :
        c.select(QStringLiteral("SELECT MID, LastDate, TailOk, Layers FROM TavloFifoTail WHERE MID IN (%1)")
                     .arg(marks.join(QLatin1Char(','))),
            args)) {
        if (auto tail = fifoTailFromText(r.at(3).toText(), r.at(1).toInt(0)))
            tails.emplace(r.at(0).toInt(), KeptFifoTail { std::move(*tail), r.at(2).toInt(0) != 0 });
    }
    return tails;
}

void writeFifoTails(DbContext& c, const std::vector<std::pair<qint64, KeptFifoTail>>& tails)
{
    if (tails.empty())
        return;
    schema_setup::armFifoTails(c);
    // One statement a tail: one that writes many rows keeps a statement journal, which past 64 KiB
    // goes to a temporary file made and deleted at each sale.
    for (const auto& [mid, kept] : tails) {
        c.execute(
            QStringLiteral(
                "INSERT OR REPLACE INTO TavloFifoTail (MID, LastDate, TailOk, Layers) VALUES (?, ?, ?, ?)"),
            { mid, kept.tail.lastDate, kept.tailOk ? 1 : 0, fifoTailText(kept.tail) });
    }
}

} // namespace tavlo::db::posting
