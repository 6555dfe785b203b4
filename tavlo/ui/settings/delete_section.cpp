#include "tavlo/ui/settings/delete_section.h"

#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/settings/settings_controls.h"
#include "tavlo/ui/settings/settings_page.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {
constexpr char32_t deleteGlyph = 0xE16C; // delete_sweep
} // namespace

DeleteSection::DeleteSection(SettingsPage* page, QWidget* parent)
    : SettingsSection(QStringLiteral("deleteItems"), parent)
    , _page(page)
{
    setObjectName(QStringLiteral("section.deleteItems"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    _hint = settingsHint(QStringLiteral("set.deleteTransactionsHint"));
    column->addWidget(_hint);
    _delete = settingsButton(QStringLiteral("set.deleteTransactions"), QStringLiteral("tonal"));
    column->addWidget(_delete, 0, Qt::AlignLeading);
    _paintInk();
    connect(&quv::QuvTheme::changed(), &quv::QuvPaletteValue::valueChanged, this, [this] { _paintInk(); });
    connect(_delete, &QPushButton::clicked, this, [this] {
        if (_page)
            _page->_deleteTransactions();
    });
}

void DeleteSection::_paintInk()
{
    // The tonal button's own colours, with the text and icon in the error colour; the button's
    // sheet outranks the application's, so the disabled look is restated.
    const QColor ink = quv::C::danger();
    const qreal dpr = devicePixelRatioF();
    QIcon icon;
    icon.addPixmap(quv::QuvSymbols::pixmap(deleteGlyph, ink, 18, dpr), QIcon::Normal);
    icon.addPixmap(quv::QuvSymbols::pixmap(deleteGlyph, quv::C::muted(), 18, dpr), QIcon::Disabled);
    _delete->setIcon(icon);
    _delete->setIconSize(QSize(18, 18));
    _delete->setStyleSheet(QStringLiteral("QPushButton { color: %1; } QPushButton:disabled { color: %2; }")
                               .arg(ink.name(), quv::C::muted().name()));
}

QVariant DeleteSection::read(const Settings& settings) const
{
    return QVariantList { settings.locale(), _page && _page->busy() };
}

void DeleteSection::render(const Settings&)
{
    const L& texts = l();
    _hint->setText(texts.deleteTransactionsSettingsHint());
    _delete->setText(texts.deleteTransactions());
    _delete->setEnabled(!(_page && _page->busy()));
}

} // namespace tavlo
