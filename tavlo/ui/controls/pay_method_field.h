#pragma once

#include "tavlo/db/ledger_types.h"

#include <QWidget>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;

namespace tavlo {

// The full-width pay-method drop-down of cash documents over the active live methods of every
// kind, read once when first shown. With fewer than two methods it hides itself and takes no room.
// It shows `natId` when that method is listed, else the first method, which it does not report:
// the owner keeps its value until the user picks.
class PayMethodField : public QWidget {
    Q_OBJECT
public:
    using OnMethod = std::function<void(qint64)>;

    PayMethodField(qint64 natId, OnMethod onChanged, QWidget* parent = nullptr);

    // The owner's rebuild with its current method.
    void setNatId(qint64 natId);

    const std::vector<db::PayMethod>& methods() const { return _methods; }
    // The NatID on screen; 0 while nothing shows.
    qint64 shownNatId() const;
    // The answer of the read arrived.
    bool loaded() const { return _loaded; }
    QComboBox* combo() const { return _combo; }
    QLabel* caption() const { return _caption; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void apply(std::vector<db::PayMethod> methods);
    void selectShown();

    qint64 _natId;
    OnMethod _onChanged;
    std::vector<db::PayMethod> _methods;
    QLabel* _caption;
    QComboBox* _combo;
    bool _started = false;
    bool _loaded = false;
};

} // namespace tavlo
