#include "tavlo/ui/settings/coming_section.h"

#include "quv_ui/src/flow_layout.h"
#include "tavlo/app_scope.h"
#include "tavlo/l10n/settings_texts.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/settings/settings_controls.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlo {

ComingSection::ComingSection(const QString& key, QWidget* parent)
    : SettingsSection(key, parent)
{
    setObjectName(QStringLiteral("section.") + key);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    _line = settingsHint(QStringLiteral("set.coming"));
    column->addWidget(_line);
    _actions = new QWidget;
    new quv::FlowLayout(_actions, 8);
    column->addWidget(_actions);
    _actions->hide();
}

QPushButton* ComingSection::addAction(const QString& objectName, std::function<QString(const L&)> text,
    std::function<void()> onClick, char32_t icon)
{
    QPushButton* button = settingsButton(objectName, QStringLiteral("outlined"), icon);
    _actions->layout()->addWidget(button);
    _actions->show();
    connect(button, &QPushButton::clicked, this, [onClick = std::move(onClick)] { onClick(); });
    _texts.append({ button, std::move(text) });
    return button;
}

QVariant ComingSection::read(const Settings& settings) const
{
    return settings.locale();
}

void ComingSection::render(const Settings&)
{
    const L& texts = l();
    _line->setText(SettingsTexts::coming.of(texts));
    for (const auto& [button, text] : std::as_const(_texts))
        button->setText(text(texts));
}

} // namespace tavlo
