#pragma once

#include <QScrollArea>

namespace tavlo {

// A scroll area that fills its page. Qt's own asks for its whole content's size, so that every
// layout above it lays the whole content out, at widths it will never have, only to hear a size
// the page does not use; this one asks for the toolkit's plain scroll area size.
class PageScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override;
};

} // namespace tavlo
