#pragma once

#include <QByteArray>

namespace tavlo::test {

enum class AclasCheck { Xor, Sum, Wrong };

// One Aclas frame: 01 02, status, sign, six weight bytes, two unit bytes, the check byte, 03 04
// and, when `flag2` is not 0, the second flag byte.
inline QByteArray aclasFrame(char status, char sign, const QByteArray& weight, const QByteArray& unit,
    AclasCheck check = AclasCheck::Xor, char flag2 = 0)
{
    QByteArray frame("\x01\x02", 2);
    frame += status;
    frame += sign;
    frame += weight.left(6).leftJustified(6, ' ');
    frame += unit.left(2).leftJustified(2, ' ');
    uchar xorred = 0;
    uchar sum = 0;
    for (const char c : frame) {
        xorred ^= uchar(c);
        sum = uchar(sum + uchar(c));
    }
    frame += char(check == AclasCheck::Xor ? xorred : check == AclasCheck::Sum ? sum : 0);
    frame += QByteArray("\x03\x04", 2);
    if (flag2 != 0)
        frame += flag2;
    return frame;
}

} // namespace tavlo::test
