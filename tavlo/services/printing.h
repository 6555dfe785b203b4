#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavlo {

class L;

// One line of a printable document: ready texts and amounts; the layouts only format them.
class ReceiptLine {
public:
    ReceiptLine(QString name, double qty, double price, double total, QString unit = {},
        double discount = 0.0, std::optional<int> weightDecimals = std::nullopt);

    const QString& name() const { return _name; }
    double qty() const { return _qty; }
    double price() const { return _price; }
    double total() const { return _total; }
    const QString& unit() const { return _unit; }
    double discount() const { return _discount; }
    // Set only for weighed items: the quantity's decimals, 0 to 4.
    std::optional<int> weightDecimals() const { return _weightDecimals; }

    // The quantity as printed: fixed decimals for weighed lines, else the plain quantity.
    QString qtyText() const;

private:
    QString _name;
    double _qty;
    double _price;
    double _total;
    QString _unit;
    double _discount;
    std::optional<int> _weightDecimals;
};

// The thirteen captions of a printed document.
struct ReceiptLabels {
    QString number;
    QString date;
    QString qty;
    QString price;
    QString total;
    QString subtotal;
    QString discount;
    QString tax;
    QString net;
    QString item;
    QString unit;
    QString delivery;
    QString note;

    bool operator==(const ReceiptLabels&) const = default;
};

// The invoice captions: English for the English catalogue, Arabic for every other one.
ReceiptLabels invoiceLabels(const L& l);
// The voucher captions: "Amount" in the place of the net, no item, unit, delivery or note captions.
ReceiptLabels voucherLabels(const L& l);

using ReceiptRow = QPair<QString, QString>;

// The one printable document: receipts, A4 invoices, vouchers, the preview's sample and the
// roll test. Immutable; the producer does every lookup, translation and calculation.
class ReceiptDoc {
public:
    struct Fields {
        QString shop;
        QString title;
        QString party;
        QString payText;
        QString currency;
        qint64 number = 0;
        QDateTime date;
        QList<ReceiptLine> lines;
        double subtotal = 0.0;
        double discount = 0.0;
        double tax = 0.0;
        double total = 0.0;
        double delivery = 0.0;
        ReceiptLabels labels;
        QList<ReceiptRow> extraRows;
        QStringList header;
        QStringList footer;
        QString note;
        QList<ReceiptRow> headRows;
    };

    explicit ReceiptDoc(Fields fields)
        : _f(std::move(fields))
    {
    }

    const QString& shop() const { return _f.shop; }
    const QString& title() const { return _f.title; }
    const QString& party() const { return _f.party; }
    const QString& payText() const { return _f.payText; }
    const QString& currency() const { return _f.currency; }
    qint64 number() const { return _f.number; }
    const QDateTime& date() const { return _f.date; }
    const QList<ReceiptLine>& lines() const { return _f.lines; }
    double subtotal() const { return _f.subtotal; }
    double discount() const { return _f.discount; }
    double tax() const { return _f.tax; }
    double total() const { return _f.total; }
    double delivery() const { return _f.delivery; }
    const ReceiptLabels& labels() const { return _f.labels; }
    const QList<ReceiptRow>& extraRows() const { return _f.extraRows; }
    const QStringList& header() const { return _f.header; }
    const QStringList& footer() const { return _f.footer; }
    const QString& note() const { return _f.note; }
    const QList<ReceiptRow>& headRows() const { return _f.headRows; }

    QStringList headerLines() const { return _printed(_f.header); }
    QStringList footerLines() const { return _printed(_f.footer); }
    // The trimmed note behind its caption and ": "; empty without a note.
    QString noteLine() const;

private:
    Fields _f;

private:
    // Each text trimmed, the empty ones dropped, the order kept.
    static QStringList _printed(const QStringList& texts);
};

} // namespace tavlo
