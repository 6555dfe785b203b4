/*
 * Shows one issue sentence with a button below it that folds a longer explanation in and out.
 * setIssue stores the new texts first and then hands over to setOpen, the one place that changes
 * the open flag, shows or hides the explanation and picks the button's icon. setOpen asks
 * hasToggle, which reads the stored texts, so these must be in place before it runs.
 */
#include "tavlo/ui/hardware/hw_issue_line.h"

#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/hardware/hw_wrap_label.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {

constexpr char32_t hwMoreClosed = 0xE887; // help
constexpr char32_t hwMoreOpen = 0xE5CE; // expand less

} // namespace

HwIssueLine::HwIssueLine(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("hwIssue"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    _text = new HwWrapLabel;
    _text->setObjectName(QStringLiteral("hwIssueText"));
    ThemeText::bodySmall().applyTo(_text);
    column->addWidget(_text);
    _toggle = new QPushButton;
    _toggle->setObjectName(QStringLiteral("hwIssueMore"));
    _toggle->setProperty("quvKind", QStringLiteral("text"));
    _toggle->setAutoDefault(false);
    _toggle->setMinimumHeight(36);
    _toggle->setCursor(Qt::PointingHandCursor);
    column->addWidget(_toggle, 0, Qt::AlignLeading);
    _long = new HwWrapLabel;
    _long->setObjectName(QStringLiteral("hwIssueLong"));
    quv::QuvTextStyle muted = ThemeText::bodySmall();
    muted.colour = quv::C::sub();
    muted.applyTo(_long);
    column->addWidget(_long);
    _toggle->hide();
    _long->hide();
    connect(_toggle, &QPushButton::clicked, this, [this] { setOpen(!_open); });
}

bool HwIssueLine::hasToggle() const
{
    return !_longShown.trimmed().isEmpty() && _longShown != _textShown;
}

void HwIssueLine::setIssue(const QString& text, const QString& longText, const QString& toggleText)
{
    // Compared before _textShown is overwritten: afterwards the two would be equal, and an
    // explanation left open would stay open under a new sentence.
    const bool changed = text != _textShown;
    _textShown = text;
    _longShown = longText;
    _text->setText(text);
    _long->setText(longText);
    _toggle->setText(toggleText);
    _toggle->setVisible(hasToggle());
    setOpen(!changed && _open);
}

void HwIssueLine::setOpen(bool open)
{
    const bool now = open && hasToggle();
    // The button has no icon until the first call, which usually asks for closed while _open is
    // already false. Without this check the early return would leave it bare.
    const bool first = _toggle->icon().isNull();
    if (now == _open && !first)
        return;
    _open = now;
    _long->setVisible(_open);
    _toggle->setIcon(quv::QuvSymbols::icon(_open ? hwMoreOpen : hwMoreClosed, quv::C::accent()));
}

} // namespace tavlo
