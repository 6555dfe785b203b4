#pragma once

#include <QIcon>
#include <QImage>

#include <array>

namespace quv {

// The program's icon: the maker's mark on the band's gradient in a square with curved corners,
// as the about page's logo draws it, in the default palette.
class ProgramIcon {
public:
    ProgramIcon() = delete;

    // The sizes of the icon set the program and its desktop entry carry.
    static constexpr std::array<int, 5> sizes { 16, 24, 32, 48, 256 };

    // One square picture of `size` pixels, transparent outside the corners.
    static QImage image(int size);
    // Every size of `sizes`.
    static QIcon icon();
};

} // namespace quv
