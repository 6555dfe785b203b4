#pragma once

// What the export for the ERP is given and answers.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavlo::db {

// The exported object: the header keys, the shop block, the link when one is stored and every
// table's array, in the exchange file's order, held as its compact JSON text (a year of a busy
// shop is a million lines: as a tree of values it would take gigabytes).
struct ExportBundle {
    struct Member {
        QByteArray key;
        qsizetype begin = 0;
        qsizetype size = 0;
    };
    // The whole object as UTF-8 JSON text, without white space between tokens.
    QByteArray json;
    // The top-level keys in order, each with the span of its value in `json`.
    std::vector<Member> members;

    // The JSON text of the member's value; empty when the object has no such key.
    QByteArrayView value(QByteArrayView key) const;
    bool has(QByteArrayView key) const;
};

// What the export takes of the settings (read on the caller's thread), its clock, and the link
// record: stored under `linkKey`, given in the file as `linkJson` makes it of the stored text (none:
// no "link" member). With `sink`, the text goes to it in pieces while it is written, on the
// database worker, and the answer's `json` stays empty (its members' spans still count the text):
// a year's export need not stand whole in memory.
struct ExportRequest {
    QString installId;
    QString name;
    QString phone;
    QString currency;
    bool taxEnabled = false;
    double saleTaxRate = 0;
    double purchaseTaxRate = 0;
    bool pricesIncludeTax = false;
    qint64 nowMicros = 0;
    QString linkKey;
    std::function<std::optional<std::string>(const std::optional<QString>& stored)> linkJson;
    std::function<void(QByteArrayView json)> sink;
};

} // namespace tavlo::db
