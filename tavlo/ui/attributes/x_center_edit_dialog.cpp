/*
 * Builds the form for adding or changing an attribute and collects what was entered. Without an
 * attribute the names start blank, the type is a choice list and there is no delete button. The
 * type box decides through _follow() whether the choices are visible. Nothing is stored here: the
 * buttons record an action through _close() and end the dialog, after which the caller reads
 * answer().
 */
#include "tavlo/ui/attributes/x_center_edit_dialog.h"

#include "quv_ui/src/palette.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/attribute_texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlo {

namespace {

// Adds a caption and its field to the column, which gives both their parent. The label also serves
// as the accessible name, and the key as the object name by which the field can be found.
QLineEdit* xCenterTextField(
    const QString& key, const QString& label, const QString& text, QVBoxLayout* column)
{
    auto* caption = new QLabel(label);
    column->addWidget(caption);
    auto* field = new QLineEdit(text);
    field->setObjectName(key);
    field->setAccessibleName(label);
    caption->setBuddy(field);
    column->addWidget(field);
    return field;
}

QPushButton* xCenterDialogButton(QDialogButtonBox* box, const QString& key, const QString& text,
    QDialogButtonBox::ButtonRole role, const QString& kind)
{
    QPushButton* button = box->addButton(text, role);
    button->setObjectName(key);
    // Push buttons in a dialog are auto-default unless told otherwise, so Enter would press
    // whichever had the focus, even cancel. With this off, Enter goes to the save button, the only
    // one made default.
    button->setAutoDefault(false);
    button->setProperty("quvKind", kind);
    return button;
}

// The height of `lines` lines of the field's text with its frame.
int xCenterLinesHeight(const QPlainTextEdit* field, int lines)
{
    const QFontMetrics metrics(field->font());
    // Frame and document margin count twice, for top and bottom. With a line spacing of 16, a
    // frame of 1 and a margin of 4, three lines need 48 + 2 + 8 = 58 pixels.
    const int frame = 2 * field->frameWidth() + int(field->document()->documentMargin() * 2);
    return metrics.lineSpacing() * lines + frame;
}

} // namespace

XCenterEditDialog::XCenterEditDialog(
    const L& l, const std::optional<db::XCenter>& attribute, const QString& choices, QWidget* parent)
    : QDialog(parent)
{
    namespace AttrT = AttributeTexts;
    setObjectName(QStringLiteral("xCenterDialog"));
    setLayoutDirection(l.isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
    const QString title
        = attribute ? attribute->aNa : AttrT::add.of(l) + QStringLiteral(" - ") + AttrT::attribute.of(l);
    setWindowTitle(title);
    auto* column = new QVBoxLayout(this);
    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    QFont font = heading->font();
    font.setPixelSize(20);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    column->addWidget(heading);

    _aNa = xCenterTextField(
        QStringLiteral("xCenter.aNa"), AttrT::name.of(l), attribute ? attribute->aNa : QString(), column);
    _eNa = xCenterTextField(
        QStringLiteral("xCenter.eNa"), AttrT::nameEn.of(l), attribute ? attribute->eNa : QString(), column);
    if (!attribute)
        _aNa->setFocus();

    auto* typeCaption = new QLabel(AttrT::type.of(l));
    column->addWidget(typeCaption);
    _type = new QComboBox;
    _type->setObjectName(QStringLiteral("xCenter.type"));
    // Each item carries the stored type number as its data, because positions differ from it: the
    // third item, at index 2, stands for type 4.
    _type->addItem(AttrT::typeChoice.of(l), QVariant::fromValue<qint64>(1));
    _type->addItem(AttrT::typeText.of(l), QVariant::fromValue<qint64>(3));
    _type->addItem(AttrT::typeNumber.of(l), QVariant::fromValue<qint64>(4));
    const qint64 type = attribute ? attribute->type : 1;
    // A stored type outside the three shows as a choice list, as its name says.
    _type->setCurrentIndex(std::max(0, _type->findData(QVariant::fromValue<qint64>(type))));
    typeCaption->setBuddy(_type);
    column->addWidget(_type);

    _required = new QCheckBox(AttrT::required.of(l));
    _required->setObjectName(QStringLiteral("xCenter.required"));
    _required->setProperty("quvKind", QStringLiteral("switch"));
    _required->setChecked(attribute && attribute->required == 1);
    column->addWidget(_required);

    _choicesCaption = new QLabel(AttrT::choices.of(l));
    column->addWidget(_choicesCaption);
    _choices = new QPlainTextEdit(choices);
    _choices->setObjectName(QStringLiteral("xCenter.choices"));
    _choices->setAccessibleName(AttrT::choices.of(l));
    _choices->setTabChangesFocus(true);
    _choicesCaption->setBuddy(_choices);
    column->addWidget(_choices);
    // Three lines at first, growing to four as lines are added; it scrolls beyond.
    const auto fit = [this] {
        // Blocks are paragraphs, so a long wrapped line counts once. One block gives three lines,
        // four give four, and nine still give four.
        const int lines = std::clamp(_choices->document()->blockCount(), 3, 4);
        _choices->setFixedHeight(xCenterLinesHeight(_choices, lines));
    };
    connect(_choices, &QPlainTextEdit::textChanged, this, fit);
    // The initial text was set before the signal was connected, so the first height is set by
    // hand.
    fit();
    // Connected after the stored type was selected, so the starting state comes from the _follow()
    // call at the end of the constructor.
    connect(_type, &QComboBox::currentIndexChanged, this, [this] { _follow(); });

    auto* buttons = new QDialogButtonBox;
    if (attribute) {
        QPushButton* remove = xCenterDialogButton(buttons, QStringLiteral("xCenter.delete"),
            AttrT::remove.of(l), QDialogButtonBox::DestructiveRole, QStringLiteral("text"));
        remove->setStyleSheet(QStringLiteral("color: %1;").arg(quv::C::danger().name()));
        connect(remove, &QPushButton::clicked, this, [this] { _close(XCenterEdit::Action::remove); });
    }
    QPushButton* cancel = xCenterDialogButton(buttons, QStringLiteral("cancelButton"), AttrT::cancel.of(l),
        QDialogButtonBox::RejectRole, QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, [this] { _close(XCenterEdit::Action::none); });
    QPushButton* save = xCenterDialogButton(buttons, QStringLiteral("xCenter.save"), AttrT::save.of(l),
        QDialogButtonBox::AcceptRole, QStringLiteral("filled"));
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, [this] { _close(XCenterEdit::Action::save); });
    column->addWidget(buttons);
    _follow();
}

bool XCenterEditDialog::choicesShown() const
{
    // isVisible() would be false for as long as the dialog itself is not on screen; isHidden()
    // tells only whether the field was hidden explicitly.
    return !_choices->isHidden();
}

void XCenterEditDialog::_follow()
{
    // The text stays as typed while the field is hidden.
    const bool list = _type->currentData().toLongLong() == 1;
    _choicesCaption->setVisible(list);
    _choices->setVisible(list);
    // Fits the dialog to its content again after the choices appear or disappear.
    adjustSize();
}

void XCenterEditDialog::_close(XCenterEdit::Action action)
{
    // Recorded before done(), which ends the dialog and lets the caller go on to answer(). Save
    // and delete both end as Accepted, so only the action tells them apart. Escape does not come
    // through here and leaves the action as it was.
    _action = action;
    done(action == XCenterEdit::Action::none ? QDialog::Rejected : QDialog::Accepted);
}

XCenterEdit XCenterEditDialog::answer() const
{
    XCenterEdit edit;
    edit.action = _action;
    edit.aNa = _aNa->text();
    edit.eNa = _eNa->text();
    edit.type = _type->currentData().toLongLong();
    edit.required = _required->isChecked();
    // Returned for the other types too, even while the field is hidden. Like the names, the text
    // is passed on untrimmed and unchecked.
    edit.choices = _choices->toPlainText();
    return edit;
}

} // namespace tavlo
