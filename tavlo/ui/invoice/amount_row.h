#pragma once

#include "quv_ui/src/type.h"

#include <QString>
#include <QWidget>

namespace tavlo {

class FitText;

// A row of the totals panel: a leading control at the start and an amount at the end, the amount
// drawn smaller (never larger) when it needs more than 60 % of the row's width.
class AmountRow : public QWidget {
    Q_OBJECT
public:
    AmountRow(
        QWidget* leading, const QString& amount, const quv::QuvTextStyle& style, QWidget* parent = nullptr);

    QWidget* leading() const { return _leading; }
    FitText* amount() const { return _amount; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* _leading;
    FitText* _amount;
};

} // namespace tavlo
