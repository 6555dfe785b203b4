/*
 * Arranges three inputs made elsewhere in one grid and moves them between two layouts as the row's
 * own width crosses the limit.
 */
#include "tavlo/ui/parties/party_filter_row.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QResizeEvent>

namespace tavlo {

PartyFilterRow::PartyFilterRow(QLineEdit* search, QComboBox* status, QComboBox* inactivity, QWidget* parent)
    : QWidget(parent)
    , _search(search)
    , _status(status)
    , _inactivity(inactivity)
    , _grid(new QGridLayout(this))
{
    setObjectName(QStringLiteral("parties.filterRow"));
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setHorizontalSpacing(8);
    _grid->setVerticalSpacing(8);
    // Starts with two lines, so the inputs are in the grid before the first resize.
    _place(false);
}

void PartyFilterRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _place(event->size().width() >= oneLineFrom);
}

void PartyFilterRow::_place(bool oneLine)
{
    // _oneLine starts out false, so without _placed the constructor's call would be taken for no
    // change and place nothing.
    if (_placed && oneLine == _oneLine)
        return;
    _placed = true;
    _oneLine = oneLine;
    _grid->removeWidget(_search);
    _grid->removeWidget(_status);
    _grid->removeWidget(_inactivity);
    // Stretch belongs to the column, not to the widget; column 2 would otherwise keep its share in
    // the two-line form.
    for (int c = 0; c < 3; ++c)
        _grid->setColumnStretch(c, 0);
    if (oneLine) {
        _grid->addWidget(_search, 0, 0);
        _grid->addWidget(_status, 0, 1);
        _grid->addWidget(_inactivity, 0, 2);
        _grid->setColumnStretch(0, 3);
        _grid->setColumnStretch(1, 2);
        _grid->setColumnStretch(2, 2);
    } else {
        _grid->addWidget(_search, 0, 0, 1, 2);
        _grid->addWidget(_status, 1, 0);
        _grid->addWidget(_inactivity, 1, 1);
        _grid->setColumnStretch(0, 1);
        _grid->setColumnStretch(1, 1);
    }
    // Stretch alone leaves the sizes to the widgets' hints; equal minimums make the shares hold.
    for (QWidget* w : { static_cast<QWidget*>(_search), static_cast<QWidget*>(_status),
             static_cast<QWidget*>(_inactivity) }) {
        w->setMinimumWidth(0);
        // At 786 pixels, two gaps of 8 leave 770, shared as 330, 220 and 220.
        w->setSizePolicy(QSizePolicy::Ignored, w->sizePolicy().verticalPolicy());
    }
}

} // namespace tavlo
