#include "tavlo/core/ui_text.h"

namespace tavlo {

QString fillArgs(QStringView text, const QStringList& args)
{
    QString out;
    out.reserve(text.size() + 16);
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == u'{') {
            qsizetype j = i + 1;
            int index = 0;
            while (j < text.size() && text.at(j) >= u'0' && text.at(j) <= u'9' && j - i <= 3) {
                index = index * 10 + (text.at(j).unicode() - u'0');
                ++j;
            }
            if (j > i + 1 && j < text.size() && text.at(j) == u'}' && index < args.size()) {
                out += args.at(index);
                i = j + 1;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace tavlo
