#pragma once

#include "quv_ui/src/more.h"
#include "quv_ui/src/type.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace tavlo {

class L;

// A line of guidance text. When the short-text catalogue holds a longer explanation for it, a
// toggle under it ("How?" for a hint, "Details" otherwise) unfolds and folds that explanation.
class HintText : public quv::MoreText {
    Q_OBJECT
public:
    HintText(const L* l, const QString& text, const QString& shortKey = {}, QWidget* parent = nullptr,
        std::optional<quv::QuvTextStyle> style = std::nullopt,
        std::optional<Qt::Alignment> textAlign = std::nullopt);

    QString text() const { return _text; }
    QString longText() const { return _longText; }
    bool hasToggle() const { return hasMore(); }
    QString toggleLabel() const { return _toggleLabel; }

private:
    struct Found {
        QString longText;
        QString toggleLabel;
    };
    static Found find(const L* l, const QString& text, const QString& shortKey);

    HintText(Found found, const QString& text, QWidget* parent, std::optional<quv::QuvTextStyle> style,
        std::optional<Qt::Alignment> textAlign);

    QString _text;
    QString _longText;
    QString _toggleLabel;
};

} // namespace tavlo
