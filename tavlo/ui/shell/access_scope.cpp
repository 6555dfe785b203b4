/*
 * Attaches the application's shared state to a holder widget through a dynamic property and finds
 * it again by walking up the parents, so code that has just a widget can reach the texts, the
 * dialog host and the snack bar. When the settings change, the catalogue is refreshed before
 * `changed` goes out, so a listener already reads the new language. The snack helpers sit on the
 * same lookup: an error is logged, turned into a sentence and passed to the plain snack, which
 * decides whether a details button is offered.
 */
#include "tavlo/ui/shell/access_scope.h"

#include "tavlo/core/short_texts.h"
#include "tavlo/core/ui_texts.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/error_text.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/dialogs.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/shell/snack_bar.h"

#include <QVariant>

#include <stdexcept>

namespace tavlo {

namespace {
const char* const scopeProperty = "tavloAppScope";

std::shared_ptr<const L> catalogueOf(const QString& locale)
{
    // Whatever the lookup throws for a stored locale ends in the Arabic catalogue, so `_texts` is
    // set even when the setting holds nonsense.
    try {
        return lookupL(locale);
    } catch (...) {
        return lookupL(QStringLiteral("ar"));
    }
}
} // namespace

AppScope::AppScope(db::AppDatabase* database, Settings* settings, QWidget* holder)
    : QObject(holder)
    , _db(database)
    , _settings(settings)
    , _devices(std::make_unique<DeviceSet>())
{
    // Stored as a plain QObject pointer, the type `find` reads back before narrowing it with
    // qobject_cast; both sides must agree on it.
    holder->setProperty(scopeProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    _takeLocale();
    connect(settings, &Settings::changed, this, [this] {
        _takeLocale();
        emit changed();
    });
}

AppScope::~AppScope()
{
    // Runs while the scope's members are all still alive, since they are destroyed after this
    // body.
    _devices->stop();
}

SnackBar* AppScope::snackBar() const
{
    return static_cast<SnackBar*>(_snackBar.data());
}

void AppScope::setSnackBar(SnackBar* bar)
{
    _snackBar = bar;
}

AppScope* AppScope::find(const QWidget* widget)
{
    // Starts at the widget itself, so the holder finds its own scope.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(scopeProperty);
        if (v.isValid()) {
            if (auto* scope = qobject_cast<AppScope*>(v.value<QObject*>()))
                return scope;
        }
    }
    return nullptr;
}

AppScope& AppScope::of(const QWidget* widget)
{
    if (AppScope* scope = find(widget))
        return *scope;
    throw std::logic_error("no AppScope above this widget");
}

void AppScope::_takeLocale()
{
    const QString locale = _settings->locale();
    if (!_texts || _texts->localeCode() != locale)
        _texts = catalogueOf(locale);
}

ControlContext ContextX::control(QWidget* w)
{
    AppScope& scope = AppScope::of(w);
    return ControlContext { w, &scope.l(), scope.host() };
}

void ContextX::snack(const QWidget* w, const QString& text, const std::optional<QString>& given)
{
    AppScope* scope = AppScope::find(w);
    if (!scope || !scope->snackBar())
        return;
    std::optional<QString> more = given;
    if (!more) {
        if (auto entry = ShortTexts::of(scope->l(), text))
            more = entry->longText;
    }
    QPointer<QWidget> navigator = scope->navigator();
    if (!more || *more == text || !navigator) {
        scope->snackBar()->showText(text);
        return;
    }
    const QString label = UiTexts::detailsToggle.of(scope->l());
    // The button may be pressed after the scope or the navigator is gone, so both are held weakly
    // and tested again on the click.
    QPointer<AppScope> guard(scope);
    const QString longText = *more;
    scope->snackBar()->showText(text, label, [guard, navigator, longText] {
        if (!guard || !navigator)
            return;
        showLongText(ControlContext { navigator, &guard->l(), guard->host() }, longText);
    });
}

void ContextX::snackError(const QWidget* w, std::exception_ptr error, const std::optional<QString>& prefix,
    const std::optional<QString>& stack)
{
    try {
        Diag::log(QStringLiteral("error"), ErrorText::details(error, stack));
    } catch (...) {
    }
    AppScope* scope = AppScope::find(w);
    if (!scope)
        return;
    const L& l = scope->l();
    QString text = ErrorText::explain(l, error);
    std::optional<QString> more;
    // Looked up by the bare sentence, before the prefix is added: "Saving: Disk full" would no
    // longer match an entry for "Disk full".
    if (auto entry = ShortTexts::of(l, text))
        more = entry->longText;
    if (prefix) {
        text = *prefix + QStringLiteral(": ") + text;
        if (more)
            more = *prefix + QStringLiteral(": ") + *more;
    }
    snack(w, text, more);
}

} // namespace tavlo
