/*
 * Keeps the last weighing line in one shared object and replaces it only when it differs.
 */
#include "tavlo/ui/shell/stand_in/live_weigh.h"

namespace tavlo {

CustDisplayLive& CustDisplayLive::instance()
{
    static CustDisplayLive line;
    return line;
}

void CustDisplayLive::setLive(const std::optional<LiveWeigh>& live)
{
    if (live == _live)
        return;
    _live = live;
}

} // namespace tavlo
