#include "tavlo/ui/settings_section.h"

#include "tavlo/services/settings.h"
#include "tavlo/ui/shell/access_scope.h"

#include <utility>

namespace tavlo {

SettingsSection::SettingsSection(QString key, QWidget* parent)
    : QWidget(parent)
    , _key(std::move(key))
{
}

Settings& SettingsSection::settings() const
{
    return AppScope::of(this).settings();
}

const L& SettingsSection::l() const
{
    return AppScope::of(this).l();
}

void SettingsSection::store(const std::function<void(Settings&)>& change)
{
    if (_settings)
        change(*_settings); // its notice brings the section up to date
}

void SettingsSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (_settings)
        return;
    _settings = &settings();
    connect(_settings, &Settings::changed, this, &SettingsSection::_follow);
    _shown = read(*_settings);
    ++_renders;
    render(*_settings);
}

void SettingsSection::reread()
{
    if (_settings)
        _follow();
}

void SettingsSection::_follow()
{
    QVariant now = read(*_settings);
    if (now == _shown)
        return;
    _shown = std::move(now);
    ++_renders;
    render(*_settings);
}

} // namespace tavlo
