#pragma once

#include <QScrollArea>

namespace tavlo {

// A scroll area for a dialog's text: it asks for the room its content needs at a reading width,
// so that the dialog around it grows to show the whole content and scrolls only once the screen
// is too short. Qt's own asks for at most 24 lines and folds a wrapping text into a strip.
class FittingScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // A window is first sized to at most two thirds of its screen: the dialog that holds this area
    // grows to what it asks for, within the screen's free area, keeping its centre.
    void showEvent(QShowEvent* event) override;
};

} // namespace tavlo
