/*
 * Holds the one replaceable sharing backend, with a clipboard one built on first use as the
 * fallback.
 */
#include "tavlo/ui/controls/text_share.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tavlo {

namespace {

class ClipboardTextShare : public TextShare {
public:
    void share(QWidget*, const QString& text) override
    {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
    }
};

// Borrowed and not deleted here: a share put in must outlive its use, or be taken out with null
// first.
TextShare* gTextShare = nullptr;

} // namespace

TextShare& TextShare::current()
{
    static ClipboardTextShare clipboard;
    return gTextShare ? *gTextShare : clipboard;
}

void TextShare::setCurrent(TextShare* share)
{
    gTextShare = share;
}

} // namespace tavlo
