#pragma once

#include "tavlo/devices/hw_check_types.h"

#include <QColor>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace tavlo {

// The small rounded label of a device row: the state's sign (a turning arc while checking) and
// its text, both in the state's colour on the state's background, framed in that colour at 35 %.
class HwStateChip : public QWidget {
    Q_OBJECT
public:
    explicit HwStateChip(QWidget* parent = nullptr);

    void setState(HwState state, const QString& text);
    HwState state() const { return _state; }
    QString text() const { return _text; }

    // The colours and sign of a state, in the current theme.
    static QColor ink(HwState state);
    static QColor fill(HwState state);
    // 0 for the spinner of `checking`.
    static char32_t glyph(HwState state);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void _spin();

    HwState _state = HwState::checking;
    QString _text;
    QTimer _turn;
    int _angle = 0;
};

} // namespace tavlo
