/*
 * Shows a drop-down of payment methods that fills itself from the ledger database. The first show
 * starts the read, apply() takes the answer, and selectShown() puts the owner's method on screen.
 * _methods and the combo's entries share one order, so a combo index is used directly to look up a
 * method. Caption and combo stay hidden until at least two methods have arrived.
 */
#include "tavlo/ui/controls/pay_method_field.h"

#include "tavlo/core/flow.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace tavlo {

PayMethodField::PayMethodField(qint64 natId, OnMethod onChanged, QWidget* parent)
    : QWidget(parent)
    , _natId(natId)
    , _onChanged(std::move(onChanged))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    _caption = new QLabel(this);
    _caption->setObjectName(QStringLiteral("payMethodLabel"));
    column->addWidget(_caption);
    _combo = new QComboBox(this);
    _combo->setObjectName(QStringLiteral("payMethodCombo"));
    _combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The width hint comes from 8 characters instead of the longest method name, so a long name
    // cannot widen the form.
    _combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    _combo->setMinimumContentsLength(8);
    _combo->view()->setTextElideMode(Qt::ElideRight);
    _caption->setBuddy(_combo);
    column->addWidget(_combo);
    // activated fires for the user's picks only, so selections made by selectShown() are not
    // reported. _natId is not changed here; it follows when the owner calls setNatId().
    connect(_combo, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || size_t(index) >= _methods.size())
            return;
        const qint64 chosen = _methods[size_t(index)].natId;
        if (_onChanged)
            _onChanged(chosen);
    });
    // Until the methods come the list counts as empty.
    _caption->hide();
    _combo->hide();
}

void PayMethodField::setNatId(qint64 natId)
{
    _natId = natId;
    selectShown();
}

qint64 PayMethodField::shownNatId() const
{
    const int index = _combo->currentIndex();
    // isHidden() looks at the combo's own flag, not at its parents, so the answer holds while the
    // page around it is off screen.
    if (_combo->isHidden() || index < 0 || size_t(index) >= _methods.size())
        return 0;
    return _methods[size_t(index)].natId;
}

void PayMethodField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!_started) {
        // Set before load(), so later shows do not start a second read.
        _started = true;
        load();
    }
}

void PayMethodField::load()
{
    AppScope* scope = AppScope::find(this);
    if (!scope)
        return;
    // The scope is captured as a plain pointer and has to live until the read has been started.
    Flow(this, [this](std::exception_ptr error) { ContextX::snackError(this, error); })
        .then([scope] { return scope->db().ledger().payMethods(); })
        .then([this](std::vector<db::PayMethod> methods) { apply(std::move(methods)); })
        .start();
}

void PayMethodField::apply(std::vector<db::PayMethod> methods)
{
    _methods = std::move(methods);
    // Set before the early return, so loaded() tells a list too short to show from an answer still
    // awaited.
    _loaded = true;
    if (_methods.size() < 2) {
        hide();
        return;
    }
    const L* l = AppScope::find(this) ? &AppScope::find(this)->l() : nullptr;
    _caption->setText(inLang(l, "Payment method", "وسيلة الدفع"));
    _combo->setAccessibleName(_caption->text());
    {
        // Clearing and refilling moves the current index; blocking keeps those passing states from
        // listeners.
        const QSignalBlocker quiet(_combo);
        _combo->clear();
        for (const db::PayMethod& m : _methods)
            _combo->addItem(m.aNa, QVariant::fromValue(m.natId));
    }
    selectShown();
    _caption->show();
    _combo->show();
}

void PayMethodField::selectShown()
{
    // Before the methods arrive setNatId() only stores the id, and apply() selects it later.
    if (_methods.empty())
        return;
    const int found = _combo->findData(QVariant::fromValue(_natId));
    const QSignalBlocker quiet(_combo);
    // With methods 3 and 5 and an owner's id of 9, method 3 is shown and shownNatId() returns 3,
    // while _natId stays 9.
    _combo->setCurrentIndex(found >= 0 ? found : 0);
}

} // namespace tavlo
