#pragma once

#include <QVBoxLayout>
#include <QWidget>

namespace tavlo {

// The frame of the full-page forms (login, start failure): a borderless scroll area filling
// `page`, holding one column of at most `maxWidth` pixels centred across it. Returns the column's
// layout, with `margin` around it and no spacing, for the page to fill.
QVBoxLayout* centredColumn(QWidget* page, int maxWidth, int margin);

} // namespace tavlo
