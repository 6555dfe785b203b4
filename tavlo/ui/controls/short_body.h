#pragma once

#include <QString>
#include <QWidget>

namespace tavlo {

class L;
class HintText;

// The body of a confirmation: the hint of its text and, when the catalogue gives the text
// points, the chips of those points 12 pixels below it.
class ShortBody : public QWidget {
    Q_OBJECT
public:
    ShortBody(const L* l, const QString& text, const QString& shortKey = {}, QWidget* parent = nullptr);

    HintText* hint() const { return _hint; }
    // The phrases of the chips shown, in order.
    QStringList pointTexts() const { return _points; }

private:
    HintText* _hint;
    QStringList _points;
};

} // namespace tavlo
