/*
 * Shows a two-way choice whose real state belongs to its owner. A click goes through _choose,
 * which restores the buttons to `_isPct` and then reports the wanted mode; the display changes
 * only when setPct is called. forDocType makes the settings the owner, writing the choice there
 * and reading it back.
 */
#include "tavlo/ui/controls/discount_mode_toggle.h"

#include "tavlo/services/settings.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

namespace tavlo {

namespace {

QPushButton* discountSegment(const QString& key, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(key);
    button->setProperty("quvKind", QStringLiteral("segment"));
    button->setCheckable(true);
    button->setAutoDefault(false);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace

DiscountModeToggle::DiscountModeToggle(
    bool isPct, const QString& label, std::function<void(bool)> onChanged, QWidget* parent)
    : QWidget(parent)
    , _isPct(isPct)
    , _onChanged(std::move(onChanged))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _amount = discountSegment(QStringLiteral("discountAmountMode"), label, this);
    _percent = discountSegment(QStringLiteral("discountPercentMode"), QStringLiteral("%"), this);
    row->addWidget(_amount);
    row->addWidget(_percent);
    connect(_amount, &QPushButton::clicked, this, [this] { _choose(false); });
    connect(_percent, &QPushButton::clicked, this, [this] { _choose(true); });
    _show();
}

DiscountModeToggle* DiscountModeToggle::forDocType(
    Settings& settings, int docType, const QString& label, QWidget* parent)
{
    QPointer<Settings> keep(&settings);
    // Built with an empty callback, because the callback needs a guarded pointer to the toggle and
    // can only be set once that exists.
    auto* toggle = new DiscountModeToggle(settings.discountPercent(docType), label, {}, parent);
    // The settings' notice may rebuild the page and take the toggle with it.
    QPointer<DiscountModeToggle> shown(toggle);
    toggle->_onChanged = [keep, docType, shown](bool pct) {
        if (!keep)
            return;
        keep->setDiscountPercent(docType, pct);
        // Both pointers are tested again after the write, as its notice may have destroyed either
        // object. The value shown is the one the settings now hold, not the one clicked.
        if (shown && keep)
            shown->setPct(keep->discountPercent(docType));
    };
    return toggle;
}

void DiscountModeToggle::setPct(bool isPct)
{
    _isPct = isPct;
    _show();
}

void DiscountModeToggle::setLabel(const QString& label)
{
    _amount->setText(label);
}

// A checkable button has already changed its own state when `clicked` arrives, so _show must undo
// that first. Clicking the segment already in force would otherwise uncheck it, and it reports
// nothing.
void DiscountModeToggle::_choose(bool pct)
{
    // The segments show the owner's mode until the owner changes it.
    _show();
    if (pct != _isPct && _onChanged)
        _onChanged(pct);
}

void DiscountModeToggle::_show()
{
    _amount->setChecked(!_isPct);
    _percent->setChecked(_isPct);
}

} // namespace tavlo
