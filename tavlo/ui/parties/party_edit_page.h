#pragma once

#include "tavlo/db/ledger_types.h"
#include "tavlo/ui/controls/item_card_row.h"
#include "tavlo/ui/page.h"

#include <QFuture>

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace quv {
class QuvAppBar;
}

namespace tavlo {

class NumField;

// The card on which one customer (kind 1) or supplier (kind 2) is created, changed or deleted.
// It closes with the saved row, read back, after a save; with none after a delete or Back. The
// number fields keep the exact value they were filled from, so a field left alone saves it.
// Database failures are not caught here: they go to the application's error report and the
// card stays open with its input.
class PartyEditPage : public Page {
    Q_OBJECT
public:
    PartyEditPage(std::optional<db::Party> party, int kind, QWidget* parent = nullptr);
    ~PartyEditPage() override;

    // Pushes the card on the navigator above `from`; the saved row once it closes, else none.
    static QFuture<std::optional<db::Party>> open(QWidget* from, std::optional<db::Party> party, int kind);

    QLineEdit* _aNa = nullptr;
    QLineEdit* _eNa = nullptr;
    QLineEdit* _tel = nullptr;
    QLineEdit* _tax = nullptr;
    QLineEdit* _addr = nullptr;
    NumField* _open = nullptr;
    // Customers only.
    NumField* _limit = nullptr;
    // Only while a live currency other than the main one exists.
    QComboBox* _currency = nullptr;
    qint64 _cid = 0;

    int kind() const { return _kind; }
    quv::QuvAppBar* appBar() const { return _bar; }
    QLabel* nameError() const { return _nameError; }
    QToolButton* statementButton() const { return _statementButton; }
    QToolButton* deleteButton() const { return _deleteButton; }

signals:
    void finished(std::optional<db::Party> saved);

protected:
    void load() override;

private:
    void _build();
    void _fillCurrencies(const std::vector<db::Currency>& live);
    bool _validate();
    std::optional<double> _number(const NumField* field, const KeptNumber& kept) const;
    void _close(std::optional<db::Party> saved);

    std::optional<db::Party> _party;
    int _kind;
    bool _closing = false;
    KeptNumber _openKept;
    KeptNumber _limitKept;

    quv::QuvAppBar* _bar = nullptr;
    QToolButton* _statementButton = nullptr;
    QToolButton* _deleteButton = nullptr;
    QLabel* _nameError = nullptr;
    QWidget* _currencyBox = nullptr;
    QVBoxLayout* _currencyColumn = nullptr;

private:
    // Opens the party's statement over the card.
    void _statement();
    // The row a save writes from the inputs as they stand.
    db::CustSuppCompanion _row() const;

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    void _save();
    void _delete();
};

} // namespace tavlo
