#pragma once

#include "invoice_fixture.h"
#include "tavlo/ui/controls/num_field.h"
#include "tavlo/ui/invoice/line_editor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace tavlo::test {

// An open invoice whose items and their units and attributes are made by hand and put into the
// document's caches, so that the line views read them without the database.
class LineViewTest : public InvoiceTest {
protected:
    static db::UnitOption unit(int index, const QString& name, double factor, double price, qint64 uid)
    {
        db::UnitOption u;
        u.index = index;
        u.uid = uid;
        u.name = name;
        u.factor = factor;
        u.price = price;
        return u;
    }

    // Piece 10.00 (cost 4.50) and, unless `single`, box of 6 at 55.00.
    db::ItemView packed(qint64 mid, bool single = false)
    {
        db::ItemView item = handItem(mid, QStringLiteral("علبة"), 10, 4.5);
        std::vector<db::UnitOption> units { unit(1, QStringLiteral("قطعة"), 1, 10, 1) };
        if (!single)
            units.push_back(unit(2, QStringLiteral("كرتونة"), 6, 55, 2));
        state->unitCache[mid] = units;
        state->xdefCache[mid] = {};
        return item;
    }

    InvoiceLine& addLine(const db::ItemView& item, double qty, double price, int unitNo = 1)
    {
        const auto& units = state->unitCache[item.mat.mid];
        const db::UnitOption& u = units[size_t(unitNo - 1)];
        state->lines.emplace_back(item, u.index, u.factor, u.uid, u.name, qty, price, 0.0);
        return state->lines.back();
    }

    // Opens the editor on the line and waits for its dialog.
    LineEditor* openEditor(const InvoiceLine& line)
    {
        editing = LineEditor::editLine(*state, lines(), line.key);
        spinUntil([this] { return dialog(QStringLiteral("lineEditor")) != nullptr; });
        return qobject_cast<LineEditor*>(dialog(QStringLiteral("lineEditor")));
    }

    // Replaces a field's text as the user would: select all, then type.
    static void retype(NumField* field, const QString& text)
    {
        field->input()->setFocus();
        field->input()->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field->input(), Qt::Key_Backspace);
        else
            QTest::keyClicks(field->input(), text);
    }

    void finishEditing() { await(editing); }

    QFuture<void> editing;
};

} // namespace tavlo::test
