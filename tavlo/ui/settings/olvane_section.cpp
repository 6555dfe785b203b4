/*
 * Builds the settings block for exchanging data with the ERP and keeps it in step with the page.
 * The constructor makes the widgets and wires the clicks; their texts, the link state and the
 * enabled state come later, when render fills them from the settings and the frame. read gathers
 * the values behind that display, so a value newly used in render belongs in read as well. The
 * busy state is the frame's, and it holds the three buttons back while work runs.
 */
#include "tavlo/ui/settings/olvane_section.h"

#include "quv_ui/src/symbols.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/data_exchange_texts.h"
#include "tavlo/services/olvane_link.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/settings/settings_controls.h"
#include "tavlo/ui/settings/settings_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {

constexpr char32_t olvaneLinkGlyph = 0xE157; // link
constexpr char32_t olvaneLinkOffGlyph = 0xE16F; // link_off
constexpr char32_t olvaneImportGlyph = 0xE2C4; // file_download: into this shop
constexpr char32_t olvaneExportGlyph = 0xE2C6; // file_upload: out of it
constexpr char32_t olvaneUndoGlyph = 0xE166; // undo

} // namespace

OlvaneSection::OlvaneSection(SettingsFrame* settingsFrame, QWidget* parent)
    : SettingsSection(QStringLiteral("olvaneData"), settingsFrame, parent)
{
    setObjectName(QStringLiteral("section.olvaneData"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    _hint = settingsHint(QStringLiteral("set.olvaneDataHint"));
    column->addWidget(_hint);

    // A dense tile: the icon and the line, nothing to tap.
    auto* tile = new QWidget;
    tile->setObjectName(QStringLiteral("set.olvaneLinkTile"));
    tile->setMinimumHeight(40);
    auto* tileRow = new QHBoxLayout(tile);
    tileRow->setContentsMargins(0, 0, 0, 0);
    tileRow->setSpacing(12);
    // Starts as the unlinked icon, which is also what render shows when there is no link; render
    // swaps the code point later.
    _linkIcon = new quv::QuvGlyph(olvaneLinkOffGlyph, ThemeText::outline(), 22);
    _linkIcon->setObjectName(QStringLiteral("set.olvaneLinkIcon"));
    _link = new QLabel;
    _link->setObjectName(QStringLiteral("set.olvaneLink"));
    // The line ends in a title taken from data, so plain text shows angle brackets as typed
    // instead of parsing them as rich text.
    _link->setTextFormat(Qt::PlainText);
    _link->setWordWrap(true);
    tileRow->addWidget(_linkIcon, 0, Qt::AlignVCenter);
    tileRow->addWidget(_link, 1, Qt::AlignVCenter);
    column->addWidget(tile);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(12);
    _import = settingsButton(QStringLiteral("olvaneImport"), QStringLiteral("tonal"), olvaneImportGlyph);
    _export = settingsButton(QStringLiteral("olvaneExport"), QStringLiteral("outlined"), olvaneExportGlyph);
    for (QPushButton* button : { _import, _export }) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(button, 1);
    }
    column->addLayout(buttons);
    _undo = settingsButton(QStringLiteral("olvaneUndo"), QStringLiteral("text"), olvaneUndoGlyph);
    column->addWidget(_undo, 0, Qt::AlignLeading);
    // Stays hidden until render finds a recorded undo path.
    _undo->hide();

    // The click asks again whether the frame is busy, because the enabled state dates from the
    // last render and work may have begun since.
    connect(_import, &QPushButton::clicked, this, [this] {
        if (!_busy())
            importOlvane();
    });
    connect(_export, &QPushButton::clicked, this, [this] {
        if (!_busy())
            exportOlvane();
    });
    connect(_undo, &QPushButton::clicked, this, [this] {
        if (!_busy())
            undoOlvaneImport();
    });
}

QString OlvaneSection::linkText(const L& l, const OlvaneLink* link)
{
    if (!link)
        return DataExchangeTexts::notLinked.of(l);
    return DataExchangeTexts::linkedTo.of(l) + link->title();
}

bool OlvaneSection::_busy() const
{
    return frameBusy();
}

QVariant OlvaneSection::read(const Settings& settings) const
{
    // Without a frame the pointer is null, and the section reads as not linked with an empty
    // title.
    const std::optional<OlvaneLink>* link = frame() ? &frame()->olvaneLink() : nullptr;
    const bool linked = link && link->has_value();
    return QVariantList { settings.locale(), settings.importUndoPath(), _busy(), linked,
        linked ? (*link)->title() : QString() };
}

void OlvaneSection::render(const Settings& settings)
{
    const L& texts = l();
    _hint->setText(texts.olvaneDataHint());
    // Null in two cases: no frame, or a frame whose link is empty. Otherwise it points into the
    // frame's own optional, so it is used at once and not kept.
    const OlvaneLink* link = frame() && frame()->olvaneLink() ? &*frame()->olvaneLink() : nullptr;
    _link->setText(linkText(texts, link));
    _linkIcon->setCodePoint(link ? olvaneLinkGlyph : olvaneLinkOffGlyph);
    _import->setText(texts.olvaneImport());
    _export->setText(texts.olvaneExport());
    _undo->setText(texts.olvaneUndo());
    const bool idle = !_busy();
    _import->setEnabled(idle);
    _export->setEnabled(idle);
    _undo->setEnabled(idle);
    // While the frame is busy a recorded undo stays in view, merely disabled, so the layout does
    // not jump.
    _undo->setVisible(!settings.importUndoPath().isEmpty());
}

} // namespace tavlo
