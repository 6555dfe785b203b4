#pragma once

#include "tavlo/db/stock_doc_types.h"

#include <QDateTime>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace tavlo {

class DatePicker;
class DateField;
class L;
class NumField;

// One open line of a two-stage transfer as the receive dialog offers it: the open rest in base
// units and the text it starts with, in the line's saved unit.
struct ReceiveEntry {
    qint64 ord = 0;
    QString name;
    double rest = 0.0;
    double factor = 1.0;
    QString text;
};

// The saved lines with something on the way, in line order.
std::vector<ReceiveEntry> receiveEntries(const std::vector<db::TransferLineState>& lines);

// Line position -> base quantity from the texts typed (one per entry): a text left as offered
// gives the exact open rest; any other text is read (0 when it does not parse) times the factor.
std::map<qint64, double> receivedQuantities(
    const std::vector<ReceiveEntry>& entries, const QStringList& texts);

// The dialog "Receive": the receipt date and, per open line, what arrived.
class ReceiveDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int width = 460;

    ReceiveDialog(const L& l, std::vector<ReceiveEntry> entries, QDateTime date, DatePicker& picker,
        QWidget* parent = nullptr);

    const std::vector<ReceiveEntry>& entries() const { return _entries; }
    QDateTime date() const { return _date; }
    NumField* field(int index) const { return _fields.value(index); }
    DateField* dateField() const { return _dateField; }
    QStringList texts() const;
    std::map<qint64, double> quantities() const { return receivedQuantities(_entries, texts()); }

private:
    std::vector<ReceiveEntry> _entries;
    QDateTime _date;
    DateField* _dateField = nullptr;
    QList<NumField*> _fields;
};

} // namespace tavlo
