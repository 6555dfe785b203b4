#pragma once

#include "tavlo/db/item_view.h"
#include "tavlo/services/scale.h"
#include "tavlo/ui/sale/weigh_devices.h"

#include <QDialog>
#include <QFuture>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quv {
class QuvGlyph;
}

namespace tavlo {

class L;
class NumField;
struct ControlContext;

// (weight, price): the weight in the item's weight unit, rounded to its weight decimals, and the
// unit price to use.
using Weighed = std::pair<double, double>;

struct WeighOptions {
    // The weight to start from (a re-weighing); none for a new line.
    std::optional<double> initial;
    // Main-currency units per one unit of the document currency; a total-price label is in the
    // main currency.
    double rate = 1.0;
};

// The last weight `weightFor` handed out, for the whole run of the program.
struct LastWeighed {
    qint64 atMs = 0; // on the clock of `WeighDevices`
    qint64 mid = 0;
    double weight = 0;
};
std::optional<LastWeighed>& lastWeighed();

// The weight of a new weighed line: the live scale's stable weight without asking when the shop
// weighs with a serial scale and writes stable weights by itself (asking first when it is the
// same item and weight as the last one within 4 s), else the weight dialog. None when cancelled
// or when the calling screen went away.
QFuture<std::optional<Weighed>> weightFor(const ControlContext& ctx, const db::ItemView& item,
    const QString& currencySymbol, const QString& unitName, double price, double rate = 1.0);

// The weight dialog; none when it was left without a weight.
QFuture<std::optional<Weighed>> askWeight(const ControlContext& ctx, const db::ItemView& item,
    const QString& currencySymbol, const QString& unitName, double price,
    const WeighOptions& options = WeighOptions());

// The dialog of `askWeight`: the unit price, the typed weight, the live scale's line (device
// mode), the scale label field (label mode) and the weighing mirrored on the customer display.
// It gives at most one answer. Deferred work (following the scale, confirming by itself, posting
// the live line) runs right after the current event on the shell's timers.
class WeightDialog : public QDialog {
    Q_OBJECT
public:
    WeightDialog(const ControlContext& ctx, const db::ItemView& item, const QString& currencySymbol,
        const QString& unitName, double price, const WeighOptions& options, QWidget* parent);
    ~WeightDialog() override;

    std::optional<Weighed> answer() const { return _answer; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _rebuild();
    void _liveLine();
    void _showStatus();
    bool _moving() const;
    double _typedWeight() const;
    LiveWeigh _liveNow() const;
    void _postLiveSoon();
    void _clearLive();
    void _later(std::function<void()> fn);
    void _submit();
    void _finish(double weight);
    void _readScale();
    void _applyLabel(const QString& text);

    // Held, so that a change of language while the dialog is open leaves its texts valid.
    std::shared_ptr<const L> _texts;
    const L* _l;
    db::ItemView _item;
    QString _symbol;
    QString _unitName;
    double _givenPrice;
    double _price;
    double _rate;
    int _decimals;
    WeighDevices _devices;
    std::vector<ScalePattern> _patterns;
    bool _device = false;
    bool _autoConfirm = false;
    bool _liveWanted = false;

    bool _manual = false;
    bool _busy = false;
    bool _done = false;
    std::optional<double> _candidate;
    qint64 _candidateAt = 0;
    std::optional<Weighed> _answer;

    bool _rebuilding = false;
    bool _postPending = false;
    bool _liveCleared = false;

    QLabel* _priceLine = nullptr;
    NumField* _weight = nullptr;
    QLabel* _resultLine = nullptr;
    quv::QuvGlyph* _statusIcon = nullptr;
    QLabel* _status = nullptr;
    QPushButton* _readButton = nullptr;
    QLineEdit* _labelInput = nullptr;
};

} // namespace tavlo
