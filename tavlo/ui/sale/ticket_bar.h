#pragma once

#include "tavlo/db/posting/posting_types.h"
#include "tavlo/ui/page.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QHBoxLayout;
class QScrollArea;

namespace quv {
class QuvGlyph;
}

namespace tavlo {

// The strip of parked tickets of one document type: a "New ticket" chip, then one chip per ticket
// in HID order, labelled by its Label or "#" and its 1-based place in the list. The bar never
// writes: a tap calls `onSwitch` (none for "New ticket"), a delete mark calls `onDelete`, and the
// owner sets the ticket it works on with `setCurrent`. The tickets come from the table's query
// stream, started at the first show; until its first answer the list counts as empty. Right to
// left in Arabic. UI thread only.
class TicketBar : public Page {
    Q_OBJECT
public:
    using Switch = std::function<void(std::optional<qint64>)>;
    using Delete = std::function<void(const db::HeldInvoice&)>;

    TicketBar(
        int type, std::optional<qint64> current, Switch onSwitch, Delete onDelete, QWidget* parent = nullptr);

    std::optional<qint64> current() const { return _current; }
    void setCurrent(std::optional<qint64> hid);
    // Chips a finger can tap, 40 high, for the touch screen; the desktop's are 32.
    void setTouchSized(bool on);

    const std::vector<db::HeldInvoice>& tickets() const { return _tickets; }
    // What the chips show, "New ticket" first.
    QStringList chipTexts() const;
    QAbstractButton* newTicketChip() const { return _newChip; }
    QAbstractButton* ticketChip(qint64 hid) const;
    QAbstractButton* deleteMark(qint64 hid) const;
    // The current-ticket icon in front of a ticket's label is shown.
    bool showsCurrentIcon(qint64 hid) const;

protected:
    void load() override;
    void changeEvent(QEvent* event) override;

private:
    struct Chip {
        qint64 hid;
        QAbstractButton* button;
        quv::QuvGlyph* icon;
        QAbstractButton* remove;
    };
    void onTickets(const std::vector<db::HeldInvoice>& tickets);
    bool currentListed() const;
    void render();
    void paint();

    int _type;
    int _chipHeight;
    std::optional<qint64> _current;
    Switch _onSwitch;
    Delete _onDelete;
    std::vector<db::HeldInvoice> _tickets;

    QScrollArea* _scroll;
    QWidget* _strip;
    QHBoxLayout* _row;
    QAbstractButton* _newChip;
    quv::QuvGlyph* _newIcon;
    std::vector<Chip> _chips;
};

} // namespace tavlo
