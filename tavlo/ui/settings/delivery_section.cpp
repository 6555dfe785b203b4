/*
 * Shows the delivery methods as a row of chips that is rebuilt from the page's list on every
 * render, with the add chip kept at the end. A tap on a chip, on its delete mark or in the name
 * dialog does not change the list held by the page; it only sends a write to the ledger. The new
 * state comes back through the page's list, and render then draws it. All three kinds of write go
 * through _deliveryWrite, which sends failures to the error bar.
 */
#include "tavlo/ui/settings/delivery_section.h"

#include "quv_ui/src/flow_layout.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/settings_texts.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/settings/settings_frame.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/error_report.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {

constexpr char32_t chipAddGlyph = 0xE145;
constexpr char32_t chipDeleteGlyph = 0xE5C9;

} // namespace

DeliverySection::DeliverySection(SettingsFrame* settingsFrame, QWidget* parent)
    : SettingsSection(QStringLiteral("delivery"), settingsFrame, parent)
{
    setObjectName(QStringLiteral("section.delivery"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _chips = new QWidget;
    _chips->setObjectName(QStringLiteral("set.deliveryChips"));
    // The add chip is put into this layout once, here, and lives as long as the section, while the
    // method chips come and go around it.
    new quv::FlowLayout(_chips, 6);
    column->addWidget(_chips);
    _add = new QPushButton;
    _add->setObjectName(QStringLiteral("delivery.add"));
    _add->setProperty("quvKind", QStringLiteral("chip"));
    _add->setAutoDefault(false);
    _add->setMinimumHeight(40);
    _add->setIcon(quv::QuvSymbols::icon(chipAddGlyph, ThemeText::primary()));
    _chips->layout()->addWidget(_add);
    connect(_add, &QPushButton::clicked, this, [this] { addDelivery(); });
}

QVariant DeliverySection::read(const Settings& settings) const
{
    // The list is flattened to three values per method, so two methods give six entries, and a
    // change of name, active state or order changes the result. Without a frame or a list it stays
    // empty, and render then shows the add chip alone.
    QVariantList methods;
    if (frame() && frame()->deliveries()) {
        for (const db::PayMethod& m : *frame()->deliveries())
            methods << m.natId << m.aNa << m.isActive;
    }
    return QVariantList { settings.locale(), methods };
}

void DeliverySection::render(const Settings&)
{
    const L& texts = l();
    _add->setText(SettingsTexts::add.of(texts));
    // The old chips are dropped and built anew rather than matched with the new list. They are
    // held as QPointer, so one that has already been destroyed reads as null and is skipped.
    for (const QPointer<QWidget>& chip : std::as_const(_shown)) {
        if (!chip)
            continue;
        // Later: the tap that brought this render may be running in it.
        _chips->layout()->removeWidget(chip);
        chip->hide();
        // The old chip lives on until the event loop deletes it, so its name is cleared; otherwise
        // a lookup by name could find it instead of the new chip for the same method.
        chip->setObjectName(QString());
        chip->deleteLater();
    }
    _shown.clear();
    // Taken out here and added again after the loop, because the layout appends: left in place,
    // the add chip would come before the new method chips.
    _chips->layout()->removeWidget(_add);
    if (frame() && frame()->deliveries()) {
        for (const db::PayMethod& m : *frame()->deliveries()) {
            // The id is copied because the handlers below outlive this loop and must not hold on
            // to m, which belongs to the page's list.
            const qint64 natId = m.natId;
            const bool active = m.isActive == 1;
            auto* chip = new QWidget;
            chip->setObjectName(QStringLiteral("delivery.") + QString::number(natId));
            auto* row = new QHBoxLayout(chip);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(0);
            auto* pick = new QPushButton(m.aNa);
            pick->setObjectName(QStringLiteral("delivery.pick"));
            pick->setProperty("quvKind", QStringLiteral("chip"));
            pick->setCheckable(true);
            pick->setChecked(active);
            pick->setAutoDefault(false);
            pick->setMinimumHeight(40);
            row->addWidget(pick);
            auto* drop = new QToolButton;
            drop->setObjectName(QStringLiteral("delivery.delete"));
            drop->setAutoRaise(true);
            drop->setIcon(quv::QuvSymbols::icon(chipDeleteGlyph, quv::C::sub()));
            drop->setIconSize(QSize(20, 20));
            drop->setMinimumSize(40, 40);
            drop->setToolTip(SettingsTexts::removeMethod.of(texts) + QStringLiteral(" ") + m.aNa);
            // The button has only an icon, so the tooltip, which includes the method's name, also
            // tells a screen reader which method would be removed.
            drop->setAccessibleName(drop->toolTip());
            row->addWidget(drop);
            // The clicked signal carries the state after the tap: a tap on an active chip sends
            // false. It is not emitted by setChecked, so building the chips writes nothing back.
            connect(
                pick, &QPushButton::clicked, this, [this, natId](bool on) { setDeliveryActive(natId, on); });
            connect(drop, &QToolButton::clicked, this, [this, natId] { deleteDelivery(natId); });
            _chips->layout()->addWidget(chip);
            // A widget added to a parent that is already visible starts hidden, so it is shown
            // explicitly.
            chip->show();
            _shown.append(chip);
        }
    }
    _chips->layout()->addWidget(_add);
    _chips->updateGeometry();
}

void DeliverySection::setDeliveryActive(qint64 natId, bool active)
{
    // Only the id and the active flag are set in this row; the name is left unset, since the chip
    // changes nothing but the flag.
    db::EmpProfCompanion row;
    row.natId = natId;
    row.isActive = active ? 1 : 0;
    _deliveryWrite(db().ledger().savePayMethod(row));
}

void DeliverySection::deleteDelivery(qint64 natId)
{
    _deliveryWrite(db().ledger().deletePayMethod(natId));
}

void DeliverySection::addDelivery()
{
    AppScope& scope = AppScope::of(this);
    if (!frame() || !scope.host())
        return;
    const L& texts = scope.l();
    auto* dialog = new QDialog(frame()->frameWidget());
    dialog->setObjectName(QStringLiteral("deliveryAddDialog"));
    const QString title
        = SettingsTexts::add.of(texts) + QStringLiteral(" - ") + SettingsTexts::delivery.of(texts);
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    auto* caption = new QLabel(SettingsTexts::name.of(texts));
    column->addWidget(caption);
    auto* name = new QLineEdit;
    name->setObjectName(QStringLiteral("deliveryName"));
    name->setAccessibleName(caption->text());
    caption->setBuddy(name);
    column->addWidget(name);
    auto* box = new QDialogButtonBox(dialog);
    QPushButton* cancel = box->addButton(SettingsTexts::cancel.of(texts), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("quvKind", QStringLiteral("text"));
    cancel->setAutoDefault(false);
    QPushButton* save = box->addButton(SettingsTexts::save.of(texts), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("okButton"));
    save->setProperty("quvKind", QStringLiteral("filled"));
    save->setDefault(true);
    connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(box);
    name->setFocus();
    // The name is trimmed, so "  Post " becomes "Post", and a name of blanks alone becomes empty,
    // the same value a cancelled dialog gives. The single isEmpty check below therefore covers
    // both.
    auto answer = runDialog<QString>(
        *scope.host(), dialog,
        [name](int code) { return code == QDialog::Accepted ? name->text().trimmed() : QString(); },
        QString());
    flow()
        .then([answer] { return answer; })
        .onlyIf([this](const QString& chosen) { return !chosen.isEmpty() && frameShown(); })
        .then([this](const QString& chosen) {
            // This row has a name but no natId, unlike the one in setDeliveryActive, which refers
            // to an existing method.
            db::EmpProfCompanion row;
            row.aNa = chosen;
            row.tp = 50;
            _deliveryWrite(db().ledger().savePayMethod(row));
        })
        .start();
}

// A template, so that it takes the future of any ledger write whatever its result type; the result
// itself is not used.
template <typename T> void DeliverySection::_deliveryWrite(QFuture<T> write)
{
    // Not caught here: the stream shows what was stored, a failure goes to the error bar.
    Flow(this, [](std::exception_ptr error) {
        ErrorReport::report(error);
    }).then([write] {
          return write;
      }).start();
}

} // namespace tavlo
