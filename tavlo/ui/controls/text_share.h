#pragma once

#include <QString>

class QWidget;

namespace tavlo {

// Hands a text to the platform's sharing. The program's backend puts it on the clipboard (a
// desktop has no share sheet); tests put in their own to see what was shared.
class TextShare {
public:
    virtual ~TextShare() = default;
    virtual void share(QWidget* from, const QString& text) = 0;

    // The sharing in use: the clipboard unless a test put in another.
    static TextShare& current();
    // Null puts the clipboard back.
    static void setCurrent(TextShare* share);
};

} // namespace tavlo
