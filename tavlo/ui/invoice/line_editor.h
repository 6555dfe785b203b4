#pragma once

#include "tavlo/db/catalogue/catalogue_types.h"
#include "tavlo/db/item_view.h"
#include "tavlo/db/ledger_types.h"
#include "tavlo/db/x_answer.h"

#include <QDialog>
#include <QFuture>
#include <QString>

#include <map>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

namespace tavlo {

class DiscountModeToggle;
class InvoiceLines;
class L;
class NumField;
class NumPad;
class StockRow;
class XAnswerFields;
struct InvoiceLine;
struct InvoiceState;

// What the line editor shows and starts from, taken from the line and the document when it opens.
struct LineEditorSetup {
    db::ItemView item;
    QString qtyText;
    QString priceText;
    QString disText;
    bool percent = false;
    // The discount row is offered ("lineDis." and the document type).
    bool lineDiscount = true;
    // The document currency's symbol.
    QString symbol;
    bool keypad = false;
    std::vector<db::UnitOption> units;
    // The price of one unit, by unit number, in the document currency.
    std::map<int, double> unitPrices;
    int unitNo = 1;
    // The unit name shown after a weight.
    QString unitName;
    std::vector<db::XCenterDef> defs;
    std::vector<db::XAnswer> answers;
    // The stock figure on a new document; none hides the hint.
    std::optional<double> stock;
    // Base units of the item on the other lines.
    double others = 0;
    bool takesOut = false;
    // The stock text in base units, and with the base unit's name after it.
    QString stockInBase;
    QString stockInOther;
    // Used when the texts do not parse.
    double lineQty = 0;
    double linePrice = 0;
    std::vector<db::Currency> currencies;
    std::optional<db::Currency> cur;
    double rate = 1;
};

// How the line editor was left: with "delete" or with "ok" and the values to put on the line.
struct LineEditorOutcome {
    bool remove = false;
    int unitNo = 1;
    std::optional<double> qty; // none: the text did not parse
    std::optional<double> price;
    double discount = 0;
    bool percent = false;
    std::vector<db::XAnswer> answers;
};

// The dialog of one invoice line: its unit, quantity, price, line discount and attribute answers,
// with the live stock hint and, on a touch terminal, the keypad. Nothing reaches the line before
// "OK"; the discount is the only value checked here.
class LineEditor : public QDialog {
    Q_OBJECT
public:
    LineEditor(const L* l, LineEditorSetup setup, QWidget* parent = nullptr);

    // Opens the editor on the line with `lineKey` and applies its outcome in one state update
    // (reported through the line operations' `changed`). Nothing happens once the screen is gone.
    static QFuture<void> editLine(InvoiceState& state, InvoiceLines& lines, quint64 lineKey);
    // What the editor starts from for the line.
    static LineEditorSetup setupFor(const InvoiceState& state, const InvoiceLines& lines, const L& l,
        const InvoiceLine& line, std::vector<db::UnitOption> units, std::vector<db::XCenterDef> defs);
    // Puts an "ok" outcome on the line.
    static void apply(InvoiceLine& line, const LineEditorSetup& setup, const LineEditorOutcome& outcome);

    // round2 of the quantity times the price, each as typed or else the line's.
    double base() const;
    // The discount as typed is within its limit.
    bool disOk() const;
    bool stockShort() const;
    LineEditorOutcome outcome() const;
    const LineEditorSetup& setup() const { return _setup; }

    QComboBox* unitBox() const { return _unitBox; }
    NumField* qtyField() const { return _qty; }
    NumField* priceField() const { return _price; }
    NumField* disField() const { return _dis; }
    DiscountModeToggle* modeToggle() const { return _toggle; }
    QLabel* percentAmount() const { return _pctAmount; }
    StockRow* stockHint() const { return _stockHint; }
    NumPad* keypad() const { return _pad; }
    XAnswerFields* answerFields() const { return _answerFields; }
    QPushButton* okButton() const { return _ok; }
    QPushButton* deleteButton() const { return _delete; }
    QPushButton* cancelButton() const { return _cancel; }

    // The dialog's results: accepted with "ok", "delete" as the done code below.
    static constexpr int deleteCode = 2;

private:
    void _chooseUnit(int unitNo);
    void _setPercent(bool percent);
    void _refresh();
    double _factor() const;

    const L* _l;
    LineEditorSetup _setup;
    int _unitNo;
    bool _percent;
    QComboBox* _unitBox = nullptr;
    NumField* _qty = nullptr;
    NumField* _price = nullptr;
    NumField* _dis = nullptr;
    QWidget* _disConvert = nullptr;
    DiscountModeToggle* _toggle = nullptr;
    QLabel* _pctAmount = nullptr;
    StockRow* _stockHint = nullptr;
    NumPad* _pad = nullptr;
    XAnswerFields* _answerFields = nullptr;
    QPushButton* _ok = nullptr;
    QPushButton* _delete = nullptr;
    QPushButton* _cancel = nullptr;
};

} // namespace tavlo
