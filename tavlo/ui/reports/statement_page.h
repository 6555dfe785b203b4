#pragma once

#include "tavlo/db/schema/cust_supp_table.h"
#include "tavlo/ui/shell/stand_in/coming_page.h"

#include <QDate>

#include <optional>

namespace tavlo {

// The account statement of one customer or supplier over a period; without a party the user picks
// one, without a period it runs from the first day of the current month to now.
class StatementPage : public ComingPage {
    Q_OBJECT
public:
    explicit StatementPage(std::optional<db::Party> party = std::nullopt,
        std::optional<QDate> from = std::nullopt, std::optional<QDate> to = std::nullopt,
        QWidget* parent = nullptr);

    const std::optional<db::Party>& party() const { return _party; }
    std::optional<QDate> from() const { return _from; }
    std::optional<QDate> to() const { return _to; }

private:
    std::optional<db::Party> _party;
    std::optional<QDate> _from;
    std::optional<QDate> _to;
};

} // namespace tavlo
