/*
 * Lets the user pick one of three policies for the on-screen keyboard and try the keyboard out. A
 * click on a segment stores its policy string; the settings notice then leads through read to
 * render, which turns the stored string into a checked segment and a hint. The test is one chain
 * under the frame's busy runner: show, wait, ask the state, log, report.
 */
#include "tavlo/ui/settings/touch_keyboard_section.h"

#include "tavlo/devices/touch_keyboard.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/settings_texts.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/settings/settings_controls.h"
#include "tavlo/ui/settings/settings_frame.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/shell_timers.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {

constexpr char32_t keyboardGlyph = 0xE312; // keyboard

// These strings are what the settings store. If one is changed here, values stored under the old
// spelling become unknown and show as "touch".
const QString onTouchPolicy = QStringLiteral("touch");
const QString alwaysPolicy = QStringLiteral("always");
const QString offPolicy = QStringLiteral("off");

} // namespace

TouchKeyboardSection::TouchKeyboardSection(SettingsFrame* settingsFrame, QWidget* parent)
    : SettingsSection(QStringLiteral("touchKeyboard"), settingsFrame, parent)
{
    setObjectName(QStringLiteral("section.touchKeyboard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    _hint = settingsHint(QStringLiteral("set.touchKeyboardHint"));
    column->addWidget(_hint);
    _onTouch = settingsSegment(QStringLiteral("set.touchKeyboardOnTouch"));
    _always = settingsSegment(QStringLiteral("set.touchKeyboardAlways"));
    _off = settingsSegment(QStringLiteral("set.touchKeyboardOff"));
    // One segment is always the shown one: a tap on it keeps it.
    _group = new QButtonGroup(this);
    _group->setExclusive(true);
    const QList<std::pair<QPushButton*, QString>> segments { { _onTouch, onTouchPolicy },
        { _always, alwaysPolicy }, { _off, offPolicy } };
    // clicked, unlike toggled, is not sent when render checks a segment. The policy is copied into
    // the lambda because the list is gone once the constructor returns.
    for (const auto& [button, policy] : segments) {
        _group->addButton(button);
        connect(button, &QPushButton::clicked, this,
            [this, policy = policy] { store([&](Settings& s) { s.setTouchKeyboard(policy); }); });
    }
    column->addWidget(settingsSegments({ _onTouch, _always, _off }));
    _policyHint = settingsHint(QStringLiteral("set.touchKeyboardPolicyHint"));
    column->addWidget(_policyHint);
    _test = settingsButton(QStringLiteral("touchKeyboardTest"), QStringLiteral("outlined"), keyboardGlyph);
    column->addWidget(_test, 0, Qt::AlignLeading);
    connect(_test, &QPushButton::clicked, this, [this] {
        // The button is disabled only at a render, so the click asks for the live busy state as
        // well.
        if (!frameBusy())
            testKeyboard();
    });
}

// "always" and "off" come back as they are, while a value such as "other" gives "touch". Nothing
// is written back to the settings here.
QString TouchKeyboardSection::shownPolicy(const QString& stored)
{
    if (stored == alwaysPolicy || stored == offPolicy)
        return stored;
    return onTouchPolicy;
}

// Falls back to the same segment as shownPolicy does, so a policy it does not know still gets a
// button and not a null.
QPushButton* TouchKeyboardSection::segment(const QString& policy) const
{
    if (policy == alwaysPolicy)
        return _always;
    if (policy == offPolicy)
        return _off;
    return _onTouch;
}

QVariant TouchKeyboardSection::read(const Settings& settings) const
{
    // The raw stored value is compared, not the shown policy: going from an unknown value to
    // "touch" renders again with the same look. The busy state is listed because render sets the
    // test button by it.
    return QVariantList { settings.locale(), settings.touchKeyboard(), frameBusy() };
}

void TouchKeyboardSection::render(const Settings& settings)
{
    const L& texts = l();
    _hint->setText(texts.touchKeyboardHint());
    _onTouch->setText(texts.touchKeyboardOnTouch());
    _always->setText(texts.touchKeyboardAlways());
    _off->setText(texts.touchKeyboardOff());
    const QString policy = shownPolicy(settings.touchKeyboard());
    // The group is exclusive, so checking one segment unchecks the others.
    segment(policy)->setChecked(true);
    if (policy == alwaysPolicy)
        _policyHint->setText(texts.touchKeyboardAlwaysHint());
    else if (policy == offPolicy)
        _policyHint->setText(texts.touchKeyboardOffHint());
    else
        _policyHint->setText(texts.touchKeyboardOnTouchHint());
    _test->setText(texts.touchKeyboardTest());
    _test->setEnabled(!(frameBusy()));
}

namespace {

// A map as one log text, its keys in order: "{method: osk, visible: true}".
QString mapText(const QVariantMap& map)
{
    // A QVariantMap iterates in key order. A value with no string form, such as a nested map,
    // leaves nothing after its colon; an empty map gives "{}".
    QStringList parts;
    for (auto it = map.begin(); it != map.end(); ++it)
        parts << it.key() + QStringLiteral(": ") + it.value().toString();
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

} // namespace

void TouchKeyboardSection::testKeyboard()
{
    runBusy([this] {
        // A step that fails skips the ones after it, so a failed call to the keyboard leaves
        // neither the log line nor a snack of this method.
        return busyFlow()
            .then([] { return TouchKeyboard::instance().showNow(); })
            .then([this] {
                // The wait runs on the event loop: the page stays usable, its long actions off.
                auto waited = std::make_shared<QPromise<void>>();
                // The promise is shared because a QPromise can only be moved, while both this step
                // and the timer's callback need it.
                waited->start();
                ShellTimers::current().start(keyboardTestMs, this, [waited] { waited->finish(); });
                return waited->future();
            })
            .then([] { return TouchKeyboard::instance().state(); })
            .then([this](const QVariantMap& state) {
                Diag::log(QStringLiteral("keyboard"), QStringLiteral("test: ") + mapText(state));
                const L& texts = l();
                // A state without "visible" counts as not shown, since a missing value converts to
                // false.
                if (state.value(QStringLiteral("visible")).toBool()) {
                    // The host names what runs; one that does not runs Windows' own.
                    QString name = state.value(QStringLiteral("keyboard")).toString();
                    // With no "keyboard" entry, the method "osk" gives osk; another method, or
                    // none, gives TabTip.
                    if (name.isEmpty())
                        name = state.value(QStringLiteral("method")).toString() == QLatin1String("osk")
                            ? QStringLiteral("osk")
                            : QStringLiteral("TabTip");
                    // The closing bracket is added here because the name comes after the
                    // translated text.
                    ContextX::snack(this, SettingsTexts::keyboardUp.of(texts) + name + QLatin1Char(')'));
                } else {
                    ContextX::snack(this, SettingsTexts::keyboardNotShown.of(texts));
                }
            })
            .start();
    });
}

} // namespace tavlo
