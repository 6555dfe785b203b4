/*
 * Stacks a section's body and a locked row in one column and shows one of them, by what the frame
 * answers for the section's key. Both start hidden, and render picks between them. The button only
 * passes the request to the frame, which raises its level and rereads its sections if the password
 * is right.
 */
#include "tavlo/ui/settings/settings_lock_body.h"

#include "quv_ui/src/symbols.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/settings_texts.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/settings/settings_frame.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlo {

SettingsLockBody::SettingsLockBody(
    SettingsFrame* settingsFrame, const QString& key, QWidget* body, QWidget* parent)
    : SettingsSection(key, settingsFrame, parent)
    , _body(body)
{
    setObjectName(QStringLiteral("lockBody.") + key);
    auto* column = new QVBoxLayout(this);
    // SettingsPage::_layOutAhead sizes a hidden body to the full width of this widget's parent, so
    // a margin here would make that width wrong.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _row = new QWidget;
    _row->setObjectName(QStringLiteral("lockedRow.") + key);
    auto* row = new QHBoxLayout(_row);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(10);
    row->addWidget(
        new quv::QuvGlyph(SettingsFrame::lockGlyph, ThemeText::outline(), 20), 0, Qt::AlignVCenter);
    _text = new QLabel;
    _text->setObjectName(QStringLiteral("lockedText"));
    _text->setWordWrap(true);
    row->addWidget(_text, 1);
    _unlock = new QPushButton;
    _unlock->setObjectName(QStringLiteral("unlock.") + key);
    _unlock->setProperty("quvKind", QStringLiteral("text"));
    _unlock->setAutoDefault(false);
    row->addWidget(_unlock, 0, Qt::AlignVCenter);
    // The returned future is not needed: a refused password leaves the page's level, and so this
    // row, as they were.
    connect(_unlock, &QPushButton::clicked, this, [this] {
        if (frame())
            frame()->unlock();
    });
    column->addWidget(_row);
    _row->hide();
    if (_body) {
        // Reparents the body to this widget, which then owns it; _layOutAhead also climbs through
        // this parent.
        column->addWidget(_body);
        _body->hide();
    }
}

QVariant SettingsLockBody::read(const Settings& settings) const
{
    // Holds what render depends on besides the frame: raising the page to admin level turns a
    // locked section's first entry from true to false with no setting changed.
    return QVariantList { frame() && frame()->isLocked(key()), settings.locale() };
}

void SettingsLockBody::render(const Settings&)
{
    const L& texts = l();
    // Without a frame the section counts as unlocked and shows its body.
    _locked = frame() && frame()->isLocked(key());
    _text->setText(SettingsTexts::locked.of(texts));
    _unlock->setText(SettingsTexts::unlock.of(texts));
    _row->setVisible(_locked);
    if (_body)
        _body->setVisible(!_locked);
}

} // namespace tavlo
