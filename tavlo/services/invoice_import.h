#pragma once

#include "tavlo/db/catalogue/catalogue_types.h"
#include "tavlo/db/item_view.h"
#include "tavlo/services/invoice_import_plan.h"
#include "tavlo/services/sheet_data.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <utility>
#include <vector>

namespace tavlo {

// Normalised unit text -> UID.
using InvUnitIndex = QHash<QString, qint64>;

// How a purchase-invoice sheet is read: which column holds what (from a title row, or guessed
// from the values), and the lines it gives against the shop's items. Pure functions of their
// input; nothing is written and nothing a file holds makes them fail.
class InvoiceImport {
public:
    InvoiceImport() = delete;

    // The first title row among the first 12 (one that names a code or a name, at least two
    // fields, and holds no number), with its columns and its index; none without one.
    static std::optional<std::pair<InvColumns, int>> findTitles(const QList<SheetRow>& rows);
    // The columns one row of titles names; the first column per field wins.
    static InvColumns titles(const QStringList& cells);
    // Totals, tax, discount and note titles name nothing on purpose.
    static std::optional<InvField> fieldOfTitle(QStringView title);
    // Code, name, quantity and price columns told from the values of the first 60 rows; may be
    // empty.
    static InvColumns guess(const QList<SheetRow>& rows, const db::ItemViews& items);
    // The lines of the rows after `titleRow` (-1: every row).
    static InvPlan plan(const QList<SheetRow>& rows, const InvColumns& columns, const db::ItemViews& items,
        const std::vector<db::Unit>& units, int titleRow);

    // Arabic name, English name and code of each unit; the first unit per text wins.
    static InvUnitIndex unitIndex(const std::vector<db::Unit>& units);
    // The item's unit that the text names; an empty text is the base unit, any other text that
    // names none of the item's units (or one whose factor is not above 0) the base unit, unknown.
    static InvUnit unitOf(const db::Mat& item, const QString& unitText, const InvUnitIndex& index);

    // The matching key of a title, a name or a unit text: cleaned like a code, lower case, Arabic
    // diacritics and tatweel dropped, alef, teh marbuta and alef maksura folded, runs of blanks
    // and of _ - . / : # ( ) as one blank.
    static QString norm(QStringView text);
};

} // namespace tavlo
