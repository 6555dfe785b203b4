/*
 * Chooses the roll format and its insets from the settings, read afresh on each call.
 */
#include "tavlo/services/pdf_service.h"

#include "tavlo/services/pdf_fonts.h"
#include "tavlo/services/settings.h"

#include <algorithm>

namespace tavlo {

PdfPageFormat PdfService::_rollFormat() const
{
    return _settings.paperWidth() < 80 ? PdfPageFormat::roll57() : PdfPageFormat::roll80();
}

QMarginsF PdfService::_rollMargin(const PdfPageFormat& format) const
{
    constexpr double mm = PdfPageFormat::mm;
    const double printable = _settings.thermalDots() / 8.0;
    // At 8 dots per mm, 576 dots cover 72 mm, leaving 4 mm a side on 80 mm paper; a head wider
    // than the paper gives 0.
    const double side = std::clamp((format.width / mm - printable) / 2.0, 0.0, 20.0);
    return QMarginsF((_settings.printMarginL() + side) * mm, _settings.printMarginTop() * mm,
        (side + _settings.printMarginR()) * mm, 2.0 * mm);
}

const PdfFonts& PdfService::fonts()
{
    return PdfFonts::get();
}

} // namespace tavlo
