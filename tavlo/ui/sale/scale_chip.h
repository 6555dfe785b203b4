#pragma once

#include "tavlo/devices/scale_device.h"

#include <QAbstractButton>
#include <QColor>
#include <QFuture>
#include <QString>

namespace quv {
struct QuvColorScheme;
}

namespace tavlo {

class L;
class ScaleLive;

// What the chip shows: its text, its glyph and its colour pair.
struct ScaleChipLook {
    QString text;
    char32_t icon = 0;
    QColor background;
    QColor foreground;
    // The weight text reads left to right in both languages; the others follow the interface.
    bool leftToRight = false;

    static constexpr char32_t scaleIcon = 0xEB5F;
    static constexpr char32_t errorIcon = 0xE000;
    static constexpr char32_t warningIcon = 0xE002;
};

// The live scale's status chip of a sale screen's app bar: it follows every notice of the scope's
// `ScaleLive` and keeps nothing of its own; a click opens the dialog with the port, the last reply
// and the problems (`_menu`).
class ScaleChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit ScaleChip(QWidget* parent = nullptr);

    // The chip's look for the live scale now, with the weight's decimals and unit of `config`.
    static ScaleChipLook lookOf(const ScaleLive& live, const ScaleDeviceConfig& config, const L& l,
        const quv::QuvColorScheme& scheme);
    // "1.250 kg", and two spaces and "moving" when the reading is not stable.
    static QString weightText(const ScaleRead& reading, const ScaleDeviceConfig& config, const L& l);

    ScaleChipLook look() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _follow();
    void _show();
    int _widthLimit() const;

    ScaleLive* _live = nullptr;

private:
    // Opens the dialog ("scaleChipDialog"): a snapshot of the live scale taken now. Finishes when
    // it closes.
    QFuture<void> _menu();
};

} // namespace tavlo
