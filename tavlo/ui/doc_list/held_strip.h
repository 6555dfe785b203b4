#pragma once

#include "tavlo/db/posting/posting_types.h"

#include <QFrame>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QScrollArea;

namespace tavlo {

class L;

// The band above a document list with the carts of its type that wait to be finished: a label,
// then one chip per cart in the order given, in a row that scrolls sideways. Hidden while there
// is none. A tap hands the cart's HID to `onOpen`.
class HeldStrip : public QFrame {
    Q_OBJECT
public:
    HeldStrip(int docType, std::function<void(qint64)> onOpen, QWidget* parent = nullptr);

    void setHeld(const std::vector<db::HeldInvoice>& held, const L& l);

    // What a cart's chip shows: its label; without one "#" and its place from 1 for sales, else
    // its creation time.
    static QString chipText(int docType, const db::HeldInvoice& cart, int position);

    QString labelText() const;
    QStringList chipTexts() const;
    QAbstractButton* chip(qint64 hid) const;

private:
    int _docType;
    std::function<void(qint64)> _onOpen;
    QLabel* _label;
    QScrollArea* _scroll;
    QWidget* _row;
    QHBoxLayout* _chips;
    std::vector<std::pair<qint64, QAbstractButton*>> _buttons;
};

} // namespace tavlo
