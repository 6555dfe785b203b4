/*
 * Keeps an error line in step with a field's length, and lets a save test several fields against
 * the same limit.
 */
#include "tavlo/ui/items/text_limit_line.h"

#include "quv_ui/src/palette.h"
#include "tavlo/core/text_limits.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QLabel>
#include <QLineEdit>

namespace tavlo {

QLabel* textLimitLine(const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setStyleSheet(QStringLiteral("color: %1").arg(quv::C::danger().name()));
    label->setWordWrap(true);
    label->hide();
    return label;
}

void holdToTextLimit(QLineEdit* field, QLabel* message, const UiText& tooLong, const L& l)
{
    field->setMaxLength(int(textFieldMax) + 1);
    auto check = [field, message, tooLong](const L& texts) {
        if (textTooLong(field->text())) {
            message->setText(tooLong.of(texts, { QString::number(textFieldMax) }));
            // Marks the message as this check's own, so that returning within the limit does not
            // hide an error another check put on the same label.
            message->setProperty("textLimit", true);
            message->show();
        } else if (message->property("textLimit").toBool()) {
            message->setProperty("textLimit", false);
            message->hide();
        }
    };
    check(l);
    // With the label as context, the connection ends when the label is destroyed. Texts are looked
    // up again at each change; only the first check uses the ones passed in.
    QObject::connect(
        field, &QLineEdit::textChanged, message, [check, message] { check(AppScope::of(message).l()); });
}

bool anyTextTooLong(std::initializer_list<const QLineEdit*> fields)
{
    for (const QLineEdit* field : fields) {
        if (textTooLong(field->text()))
            return true;
    }
    return false;
}

} // namespace tavlo
