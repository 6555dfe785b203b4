/*
 * Turns a transfer's twoStage and isPending into a status text, an on-the-way test and a colour,
 * and draws the text on that colour as a rounded chip. The chip takes both once, in its
 * constructor, so a transfer that changes later needs a new chip.
 */
#include "tavlo/ui/transfers/transfer_status.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/transfer_texts.h"
#include "tavlo/ui/controls/theme_text.h"

#include <QPainter>
#include <QPainterPath>

namespace tavlo {

QString transferStatus(const L& l, const db::Transfer& transfer)
{
    // The stage is tested first: a one-stage transfer reads as done whatever isPending holds.
    if (transfer.twoStage == 0)
        return TransferTexts::statusDone.of(l);
    if (transfer.isPending == 1)
        return TransferTexts::statusOnTheWay.of(l);
    return TransferTexts::statusReceived.of(l);
}

bool transferOnTheWay(const db::Transfer& transfer)
{
    return transfer.twoStage != 0 && transfer.isPending == 1;
}

QColor transferStatusColour(const db::Transfer& transfer)
{
    const quv::QuvColorScheme& scheme = quv::tavloTheme().scheme;
    if (transferOnTheWay(transfer))
        return scheme.tertiaryContainer;
    // A theme without the highest container colour falls back to its surface.
    return scheme.surfaceContainerHighest.isValid() ? scheme.surfaceContainerHighest : scheme.surface;
}

TransferStatusChip::TransferStatusChip(const L& l, const db::Transfer& transfer, QWidget* parent)
    : QLabel(transferStatus(l, transfer), parent)
    , _background(transferStatusColour(transfer))
{
    setObjectName(QStringLiteral("transferStatus"));
    ThemeText::labelSmall().applyTo(this);
    setContentsMargins(padX, padY, padX, padY);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TransferStatusChip::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(path, _background);
    // The label draws its text with a painter of its own, and a widget takes one active painter at
    // a time, so this one ends first.
    painter.end();
    QLabel::paintEvent(event);
}

} // namespace tavlo
