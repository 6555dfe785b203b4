#pragma once

#include "documents/hand_items.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/documents/invoice_state.h"
#include "tavlo/ui/invoice/invoice_lines.h"
#include "ui/page_fixture.h"

#include <QWidget>

#include <optional>

namespace tavlo::test {

// An open invoice over the page fixture: its state (which outlives the screen), a screen under
// the access scope and the line operations on both. Items are made in the real database or, for
// the pure getters, by hand (`HandItems`).
class InvoiceTest : public PageTest, public HandItems {
protected:
    InvoiceState& open(int type)
    {
        state.emplace(type);
        state->settings = settings.get();
        state->loading = false;
        return *state;
    }

    // The line operations on a shown screen over the open state.
    InvoiceLines& lines()
    {
        if (!_lines) {
            screen = new QWidget(root());
            screen->show();
            _lines = new InvoiceLines(*state, screen);
            QObject::connect(_lines, &InvoiceLines::changed, [this] { ++changes; });
            QObject::connect(_lines, &InvoiceLines::codeFocusRequested, [this] { ++focusRequests; });
        }
        return *_lines;
    }

    // After the screen was deleted: the next `lines()` makes a new one.
    void resetLines()
    {
        _lines = nullptr;
        screen = nullptr;
    }

    // A saved item read back as every screen sees it.
    db::ItemView saveItem(db::MatsCompanion row, double salePrice, double cost = 0, double unit2Price = 0)
    {
        const qint64 mid = await(database->catalogue().saveItem(std::move(row), salePrice, cost, unit2Price));
        return *await(database->catalogue().itemById(mid));
    }
    db::ItemView saveItem(const QString& aNa, const QString& code, double salePrice, bool weighed = false)
    {
        db::MatsCompanion row;
        row.aNa = aNa;
        row.code = code;
        row.uid = await(
            database->catalogue().unitIdByName(weighed ? QStringLiteral("كغ") : QStringLiteral("قطعة")));
        if (weighed)
            row.scaleItem = 1;
        return saveItem(std::move(row), salePrice);
    }

    std::optional<InvoiceState> state;
    QWidget* screen = nullptr;
    int changes = 0;
    int focusRequests = 0;

private:
    InvoiceLines* _lines = nullptr;
};

} // namespace tavlo::test
