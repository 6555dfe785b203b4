/*
 * Shows held carts as a row of chips and reports a tap by the cart's id. The constructor builds
 * the label and the scrolling row once, without chips; each call of `setHeld` then throws the old
 * chips away and builds new ones, so it can be called as often as the list changes. `_buttons`
 * pairs each id with its chip in the order shown, and the lookups at the end read from it.
 */
#include "tavlo/ui/doc_list/held_strip.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "tavlo/core/format.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/doc_list_texts.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/theme_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScroller>

namespace tavlo {

namespace {

constexpr int heldStripHeight = 40;

} // namespace

HeldStrip::HeldStrip(int docType, std::function<void(qint64)> onOpen, QWidget* parent)
    : QFrame(parent)
    , _docType(docType)
    , _onOpen(std::move(onOpen))
{
    setObjectName(QStringLiteral("heldStrip"));
    QColor tint = quv::tavloTheme().scheme.primaryContainer;
    tint.setAlpha(110);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tint);
    setPalette(pal);

    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(12, 4, 12, 4);
    line->setSpacing(8);
    _label = new QLabel(this);
    _label->setObjectName(QStringLiteral("heldStripLabel"));
    quv::QuvTextStyle style = ThemeText::titleSmall();
    style.applyTo(_label);
    line->addWidget(_label);

    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setFixedHeight(heldStripHeight);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setWidgetResizable(true);
    // The viewport and the row paint no background of their own, so the strip's translucent tint
    // shows behind the chips.
    _scroll->viewport()->setAutoFillBackground(false);
    QScroller::grabGesture(_scroll->viewport(), QScroller::LeftMouseButtonGesture);
    _row = new QWidget;
    _row->setAutoFillBackground(false);
    _chips = new QHBoxLayout(_row);
    _chips->setContentsMargins(0, 0, 0, 0);
    _chips->setSpacing(8);
    // This stretch must stay the last item: it keeps the chips at the leading edge, and `setHeld`
    // counts on it.
    _chips->addStretch(1);
    _scroll->setWidget(_row);
    line->addWidget(_scroll, 1);
    // Hidden until `setHeld` brings at least one cart.
    hide();
}

QString HeldStrip::chipText(int docType, const db::HeldInvoice& cart, int position)
{
    if (!cart.label.isEmpty())
        return cart.label;
    if (docType == 22)
        return QStringLiteral("#") + QString::number(position);
    return Fmt::dateTime(cart.createdAt);
}

void HeldStrip::setHeld(const std::vector<db::HeldInvoice>& held, const L& l)
{
    _label->setText(inLang(&l, _docType == 22 ? DocListTexts::tickets : DocListTexts::held) + u':');
    // Deleting a button also takes it out of the layout; the pointers left in `_buttons` are stale
    // until it is cleared below.
    for (auto& [hid, button] : _buttons)
        delete button;
    _buttons.clear();
    int position = 0;
    for (const db::HeldInvoice& cart : held) {
        // Labelled carts count too: an unlabelled cart of type 22 after a labelled one shows "#2",
        // not "#1".
        ++position;
        auto* button = new QPushButton(chipText(_docType, cart, position), _row);
        button->setObjectName(QStringLiteral("heldChip%1").arg(cart.hid));
        button->setProperty("quvKind", QStringLiteral("chip"));
        button->setFocusPolicy(Qt::NoFocus);
        // Copied, because `cart` refers into the caller's vector, which may be gone when the chip
        // is tapped.
        const qint64 hid = cart.hid;
        connect(button, &QPushButton::clicked, this, [this, hid] {
            if (_onOpen)
                _onOpen(hid);
        });
        // The index of the stretch: with two chips in place the count is 3, so the third goes in
        // at 2, behind both and before the stretch.
        _chips->insertWidget(_chips->count() - 1, button);
        _buttons.emplace_back(hid, button);
    }
    setVisible(!held.empty());
}

QString HeldStrip::labelText() const
{
    return _label->text();
}

QStringList HeldStrip::chipTexts() const
{
    QStringList texts;
    for (const auto& [hid, button] : _buttons)
        texts << button->text();
    return texts;
}

// Null when no chip has this id. The pointer holds until the next `setHeld`, which deletes the
// chips.
QAbstractButton* HeldStrip::chip(qint64 hid) const
{
    for (const auto& [id, button] : _buttons)
        if (id == hid)
            return button;
    return nullptr;
}

} // namespace tavlo
