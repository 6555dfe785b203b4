/*
 * Guards the settings with an admin password, a weaker login password and a recovery code, through
 * dialogs whose answers arrive as futures. The checks first decide from Settings whether a
 * password is needed at all, and only then go through _ask. From there a forgotten password leads
 * to recover, which hands over to setAdmin; setAdmin stores the password, issues a fresh recovery
 * code and, for a first password, opens the section picker. Passwords, code and locked sections
 * live in Settings, reached through the screen's AppScope. Steps that run after a dialog look that
 * scope up again through a QPointer, because the screen may have gone while the dialog was open.
 */
#include "tavlo/ui/shell/settings_lock.h"

#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/flow.h"
#include "tavlo/core/ui_texts.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/fitting_scroll.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

#include <memory>

namespace tavlo {

namespace {

// The lock's flows: their waits are the application's, so that a dialog's answer goes on even
// once its screen is gone. A screen that goes takes its dialog along, which answers "no"; a step
// that needs the screen finds it gone and ends the flow with the answer given so far.
Flow lockFlow()
{
    return Flow(QCoreApplication::instance(), nullptr);
}

// A finished future of a plain value.
template <typename T> QFuture<T> ready(T value)
{
    return QtFuture::makeReadyFuture(std::move(value));
}

// A dialog that only its own buttons close: Escape and a tap outside do nothing.
class StickyDialog : public QDialog {
public:
    using QDialog::QDialog;
    // QDialog sends both Esc and the window's close button through reject(), so the empty body
    // keeps the dialog open. accept() and done() still close it, so a sticky dialog needs a button
    // that leads to one of them.
    void reject() override { }
};

// Hands back the dialog's own layout in `column`, with the heading already in it, so callers only
// append below. The dialog is a child of `context` and is destroyed with it.
QDialog* newDialog(
    QWidget* context, const QString& key, const QString& title, QVBoxLayout*& column, bool sticky = false)
{
    QDialog* dialog = sticky ? new StickyDialog(context) : new QDialog(context);
    dialog->setObjectName(key);
    dialog->setWindowTitle(title);
    column = new QVBoxLayout(dialog);
    auto* heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    QFont font = heading->font();
    font.setPixelSize(20);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    column->addWidget(heading);
    return dialog;
}

// The sentence under the picker's chips, in the language of `l`: the sections Save locks.
struct LockSummary {
    // Takes all it needs from `l` here and keeps no reference to it, so a copy can live on in the
    // picker's redraw function.
    explicit LockSummary(const L& l)
        : these(UiTexts::locksThese.pick(l))
        , everything(UiTexts::locksEverything.of(l))
        , nothing(UiTexts::locksNothing.of(l))
        , comma(l.isEnglish() ? QStringLiteral(", ") : QStringLiteral("، "))
    {
    }
    // `names` are the labels of the ticked sections in list order, out of `of` sections.
    QString text(const QStringList& names, qsizetype of) const
    {
        // Tested before the full count, so an empty list of sections reads as nothing locked. With
        // 31 sections, 0 names give `nothing`, 31 give `everything`, and two names are joined as
        // "Shop name, Tax" and put into the sentence.
        if (names.isEmpty())
            return nothing;
        if (names.size() == of)
            return everything;
        return fillArgs(these, { names.join(comma) });
    }
    // Only a view: the text it points to must outlive this object and its copies.
    QStringView these;
    QString everything, nothing, comma;
};

// Adds a visible label and the field under it to `column`. Neither is given a parent here; the
// layout hands them to the dialog it belongs to. The field stays left to right in the Arabic
// interface too.
QLineEdit* passwordField(const QString& label, const QString& key, QVBoxLayout* column)
{
    auto* field = new QLineEdit;
    field->setObjectName(key);
    field->setPlaceholderText(label);
    field->setAccessibleName(label);
    field->setEchoMode(QLineEdit::Password);
    field->setLayoutDirection(Qt::LeftToRight);
    column->addWidget(new QLabel(label));
    column->addWidget(field);
    return field;
}

// The accepting button's words come in both languages from the caller; Cancel is the same
// everywhere. The accepted and rejected signals close the dialog with the standard codes that the
// flows test for.
QDialogButtonBox* buttons(QDialog* dialog, const L& l, const char* okEn, const char* okAr)
{
    auto* box = new QDialogButtonBox(dialog);
    QPushButton* cancel = box->addButton(inLang(l, "Cancel", "إلغاء"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Without this, Cancel would become the default button when it gets the focus, and Enter would
    // press it.
    cancel->setAutoDefault(false);
    cancel->setProperty("quvKind", QStringLiteral("text"));
    QPushButton* ok = box->addButton(inLang(l, okEn, okAr), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    ok->setProperty("quvKind", QStringLiteral("filled"));
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

HintText* smallHint(const L& l, const QString& text)
{
    auto* hint = new HintText(&l, text);
    hint->setObjectName(QStringLiteral("dialogHint"));
    return hint;
}

// Must differ from QDialog::Rejected (0) and QDialog::Accepted (1), since all three arrive through
// the same result code.
constexpr int forgotCode = 2;

// What a password or recovery dialog leaves behind once closed. A default-made one reads as
// cancelled, which is why it serves as the fallback for runDialog. `second` is filled only by
// setAdmin, with the repeated password.
struct Answer {
    int code = QDialog::Rejected;
    QString text;
    QString second;
};

} // namespace

// Without an admin password nothing counts as locked, whatever the stored set holds, because there
// would be no password to open it with.
bool SettingsLock::locked(const Settings& settings, const QString& key)
{
    if (!settings.hasAdmin())
        return false;
    // The admin entry is locked as soon as a password exists. It has no row in sections(), so the
    // picker offers no tick to release it.
    if (key == QLatin1String("admin"))
        return true;
    return settings.lockedSections().contains(key);
}

// Gives the level to open with, or nullopt when the password was refused or the dialog cancelled.
// The dialog is shown only when a login password is set.
QFuture<std::optional<LockLevel>> SettingsLock::enter(QWidget* context)
{
    const Settings& settings = AppScope::of(context).settings();
    if (settings.hasPassword())
        return _ask(context, false);
    // No login password: with an admin password the page opens at login level, so the locked
    // sections stay closed; with neither password there is nothing to protect and it opens in
    // full.
    return ready(std::optional<LockLevel>(settings.hasAdmin() ? LockLevel::login : LockLevel::admin));
}

// With `adminOnly` set, _ask gives either the admin level or nothing, so a right login password
// still answers false here.
QFuture<bool> SettingsLock::askAdmin(QWidget* context)
{
    return lockFlow()
        .then([context] { return _ask(context, true); })
        .then([](const std::optional<LockLevel>& level) { return level == LockLevel::admin; })
        .startAnswering();
}

// Asks for the weakest proof that is enough for section `key`: the admin password if it is locked,
// either password if it is not, and none if no login password is set.
QFuture<bool> SettingsLock::allow(QWidget* context, const QString& key)
{
    const Settings& settings = AppScope::of(context).settings();
    if (locked(settings, key))
        return askAdmin(context);
    if (!settings.hasPassword())
        return ready(true);
    // The section is not locked, so it does not matter which of the two levels was reached, only
    // that there is one.
    return lockFlow()
        .then([context] { return _ask(context, false); })
        .then([](const std::optional<LockLevel>& level) { return level.has_value(); })
        .startAnswering();
}

// Shows the password dialog and turns the typed text into a level. With `adminOnly` the login
// password is not accepted. nullopt covers cancel, a wrong password, a failed recovery and a
// screen without a host.
QFuture<std::optional<LockLevel>> SettingsLock::_ask(QWidget* context, bool adminOnly)
{
    AppScope& scope = AppScope::of(context);
    const L& l = scope.l();
    Settings& settings = scope.settings();
    if (!scope.host())
        return ready(std::optional<LockLevel>());
    QVBoxLayout* column = nullptr;
    QDialog* dialog = newDialog(context, QStringLiteral("lockPasswordDialog"),
        adminOnly ? l.adminPassword() : inLang(l, "Password for Settings", "كلمة مرور الإعدادات"), column);
    QLineEdit* field
        = passwordField(inLang(l, "Password", "كلمة السر"), QStringLiteral("lockPassword"), column);
    QObject::connect(field, &QLineEdit::returnPressed, dialog, &QDialog::accept);
    // Shown only where two different passwords would be accepted.
    if (!adminOnly && settings.hasAdmin())
        column->addWidget(smallHint(l, UiTexts::settingsPasswordHint.of(l)));
    auto* row = new QHBoxLayout;
    // Recovery replaces the admin password, so the button makes sense only when there is one.
    if (settings.hasAdmin()) {
        auto* forgot = new QPushButton(inLang(l, "Forgot password?", "نسيت كلمة المرور؟"));
        forgot->setObjectName(QStringLiteral("lockForgot"));
        forgot->setProperty("quvKind", QStringLiteral("text"));
        forgot->setAutoDefault(false);
        // Closes with a code of its own, so the flow can tell it from OK and Cancel and leaves the
        // typed text unchecked.
        QObject::connect(forgot, &QPushButton::clicked, dialog, [dialog] { dialog->done(forgotCode); });
        row->addWidget(forgot);
    }
    row->addStretch(1);
    row->addWidget(buttons(dialog, l, "OK", "موافق"));
    column->addLayout(row);
    field->setFocus();

    // The raw `context` may dangle by the time the dialog is answered; this pointer turns null
    // instead.
    QPointer<QWidget> screen(context);
    auto answer = runDialog<Answer>(
        *scope.host(), dialog,
        [field](int code) {
            // Copies the text out of the field, so the later steps do not touch the dialog's
            // widgets.
            return Answer { code, field->text(), {} };
        },
        Answer {});
    // Shared by the steps and the final answer. It stays empty until a step proves a level, so
    // ending the flow early refuses by default.
    auto level = std::make_shared<std::optional<LockLevel>>();
    return lockFlow()
        .then([answer] { return answer; })
        .then([screen, adminOnly, level](const Answer& a) {
            AppScope* scope = screen ? AppScope::find(screen) : nullptr;
            // Only Rejected ends here; both OK and the forgot code go on, provided the screen
            // still has its scope.
            if (a.code == QDialog::Rejected || !scope)
                throw Flow::Finish();
            if (a.code == forgotCode)
                return recover(screen); // it answers, even once the screen is gone
            Settings& settings = scope->settings();
            // The admin password is tried first, so it opens everything even where the login
            // password would do. Example: with both set and `adminOnly` false, the admin password
            // gives admin and the login password gives login; with `adminOnly` true, the login
            // password falls through to the "Wrong password" message.
            if (settings.checkAdmin(a.text))
                *level = LockLevel::admin;
            else if (!adminOnly && settings.hasPassword() && settings.checkPassword(a.text))
                *level = settings.hasAdmin() ? LockLevel::login : LockLevel::admin;
            else if (scope->host())
                scope->host()->snack(inLang(scope->l(), "Wrong password", "كلمة المرور خاطئة"));
            // Ends the flow with the level found so far. The next step is therefore reached only
            // through recover, whose bool it takes.
            throw Flow::Finish();
        })
        .then([level](bool recovered) {
            // Recovery succeeds only by setting a new admin password, so whoever did it holds the
            // admin level without typing it again.
            if (recovered)
                *level = LockLevel::admin;
        })
        .startAnswering([level] { return *level; }, std::optional<LockLevel>());
}

// Asks for a new admin password twice and stores it. The answer is true once it is stored, even if
// the dialogs that follow are cut short; `title` replaces the default heading, as recover does.
QFuture<bool> SettingsLock::setAdmin(QWidget* context, const std::optional<QString>& title)
{
    AppScope& scope = AppScope::of(context);
    const L& l = scope.l();
    if (!scope.host())
        return ready(false);
    // Read before the password is stored, since hasAdmin() can no longer tell a first password
    // from a change afterwards. It picks the heading and decides whether the section picker
    // follows.
    const bool first = !scope.settings().hasAdmin();
    QVBoxLayout* column = nullptr;
    QDialog* dialog = newDialog(context, QStringLiteral("setAdminDialog"),
        title.value_or(first ? inLang(l, "Set admin password", "تعيين كلمة مرور المدير")
                             : inLang(l, "Change admin password", "تغيير كلمة مرور المدير")),
        column);
    QLineEdit* field
        = passwordField(inLang(l, "Password", "كلمة السر"), QStringLiteral("adminPassword"), column);
    column->addSpacing(10);
    QLineEdit* again = passwordField(
        inLang(l, "Confirm password", "تأكيد كلمة السر"), QStringLiteral("adminConfirm"), column);
    column->addSpacing(8);
    column->addWidget(smallHint(l, UiTexts::adminHint.of(l)));
    column->addWidget(buttons(dialog, l, "Save", "حفظ"));
    field->setFocus();

    QPointer<QWidget> screen(context);
    auto answer = runDialog<Answer>(
        *scope.host(), dialog,
        [field, again](int code) {
            return Answer { code, field->text(), again->text() };
        },
        Answer {});
    // Once the password is set, the answer is yes even when the screen goes.
    auto set = std::make_shared<bool>(false);
    // The steps run one after another: check and store, wait for the recovery code dialog to
    // close, then perhaps pick the sections. Each dialog thus opens only after the one before it.
    return lockFlow()
        .then([answer] { return answer; })
        .then([screen, set](const Answer& a) {
            AppScope* scope = screen ? AppScope::find(screen) : nullptr;
            if (a.code != QDialog::Accepted || !scope)
                throw Flow::Finish();
            const L& l = scope->l();
            // The length is judged before the match, and the message follows the same order: "abc"
            // with "abd" reports the length, "abcd" with "abce" reports the mismatch.
            if (a.text.size() < 4 || a.text != a.second) {
                if (scope->host())
                    scope->host()->snack(a.text.size() < 4
                            ? inLang(
                                l, "Password must be at least 4 characters", "كلمة السر 4 أحرف على الأقل")
                            : inLang(l, "Passwords do not match", "كلمتا السر غير متطابقتين"));
                // Nothing has been written yet, so the former password and recovery code stay
                // valid.
                throw Flow::Finish();
            }
            scope->settings().setAdmin(a.text);
            *set = true;
            // A changed password comes with a new recovery code as well; the flow goes on when its
            // dialog has closed.
            return newRecoveryCode(screen);
        })
        .then([screen, first] {
            // Changing or recovering a password leaves the locked sections as they are; only a
            // first password goes on to choose them.
            if (!first || !screen)
                throw Flow::Finish();
            return pickLocks(screen);
        })
        .startAnswering([set] { return *set; }, false);
}

QString SettingsLock::makeRecoveryCode()
{
    const QString alphabet = recoveryAlphabet();
    QString code;
    // The counter runs over symbols, not characters, so dashes go in before symbols 4 and 8: 12
    // symbols become 14 characters in three groups of four.
    for (int i = 0; i < recoveryLength; ++i) {
        if (i > 0 && i % 4 == 0)
            code += u'-';
        // The upper bound is exclusive: the 32 letters and digits give indexes 0 to 31, so at()
        // stays in range. The alphabet leaves out I, O, 0 and 1, which are easily confused when a
        // code is copied by hand.
        code += alphabet.at(int(QRandomGenerator::system()->bounded(quint32(alphabet.size()))));
    }
    return code;
}

// Replaces the stored recovery code and shows the new one. The future finishes when the dialog has
// closed, which lets setAdmin hold back its next step until then.
QFuture<void> SettingsLock::newRecoveryCode(QWidget* context)
{
    AppScope& scope = AppScope::of(context);
    const L& l = scope.l();
    const QString code = makeRecoveryCode();
    // Stored before anything is shown, so the code on the screen is already the valid one, and it
    // is replaced even where there is no host to show it.
    scope.settings().setRecovery(code);
    if (!scope.host())
        return QtFuture::makeReadyFuture();
    QVBoxLayout* column = nullptr;
    // Sticky, because a stray Esc would take the code away before it was written down.
    QDialog* dialog = newDialog(context, QStringLiteral("recoveryCodeDialog"),
        inLang(l, "Recovery code", "رمز الاسترداد"), column, true);
    auto* shown = new QLabel(code);
    shown->setObjectName(QStringLiteral("recoveryCode"));
    shown->setAlignment(Qt::AlignCenter);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Keeps the groups in their order in the right-to-left interface.
    shown->setLayoutDirection(Qt::LeftToRight);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(26);
    mono.setWeight(QFont::Bold);
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    shown->setFont(mono);
    column->addWidget(shown);
    column->addSpacing(12);
    column->addWidget(smallHint(l, UiTexts::recoveryCodeHint.of(l)));
    auto* box = new QDialogButtonBox(dialog);
    // ActionRole triggers neither accepted nor rejected, so copying leaves the dialog open.
    QPushButton* copy = box->addButton(inLang(l, "Copy", "نسخ"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("copyButton"));
    copy->setIcon(quv::QuvSymbols::icon(0xE14D, quv::C::accent()));
    copy->setAutoDefault(false);
    QPushButton* ok = box->addButton(inLang(l, "OK", "موافق"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setProperty("quvKind", QStringLiteral("filled"));
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    column->addWidget(box);
    UiHost* host = scope.host();
    QObject::connect(copy, &QPushButton::clicked, dialog, [code, host, dialog] {
        QGuiApplication::clipboard()->setText(code);
        if (AppScope* scope = AppScope::find(dialog); scope && host)
            host->snack(inLang(scope->l(), "Copied", "تم النسخ"));
    });
    auto done = runDialog<int>(
        *host, dialog, [](int code) { return code; }, 0);
    // The dialog has one way out through its buttons, so the code carries no news; callers learn
    // only that it has ended.
    return endOf(done, QCoreApplication::instance());
}

// Exchanges a right recovery code for a new admin password. True only if that password was really
// set: a wrong code, or cancelling either dialog, gives false.
QFuture<bool> SettingsLock::recover(QWidget* context)
{
    AppScope& scope = AppScope::of(context);
    const L& l = scope.l();
    if (!scope.host())
        return ready(false);
    QVBoxLayout* column = nullptr;
    QDialog* dialog = newDialog(
        context, QStringLiteral("recoverDialog"), inLang(l, "Recovery code", "رمز الاسترداد"), column);
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("recoveryField"));
    // Mirrors the grouping that makeRecoveryCode produces.
    field->setPlaceholderText(QStringLiteral("XXXX-XXXX-XXXX"));
    field->setLayoutDirection(Qt::LeftToRight);
    field->setInputMethodHints(Qt::ImhUppercaseOnly);
    column->addWidget(new QLabel(inLang(l, "Enter the recovery code", "أدخل رمز الاسترداد")));
    column->addWidget(field);
    QObject::connect(field, &QLineEdit::returnPressed, dialog, &QDialog::accept);
    column->addWidget(buttons(dialog, l, "OK", "موافق"));
    field->setFocus();

    QPointer<QWidget> screen(context);
    auto answer = runDialog<Answer>(
        *scope.host(), dialog,
        [field](int code) {
            return Answer { code, field->text(), {} };
        },
        Answer {});
    return lockFlow()
        .then([answer] { return answer; })
        .then([screen](const Answer& a) {
            AppScope* scope = screen ? AppScope::find(screen) : nullptr;
            if (a.code != QDialog::Accepted || !scope)
                return ready(false);
            const L& l = scope->l();
            // A wrong code ends the attempt after the message; the dialog does not reopen and the
            // stored password is untouched.
            if (!scope->settings().checkRecovery(a.text)) {
                if (scope->host())
                    scope->host()->snack(inLang(l, "Wrong recovery code", "رمز الاسترداد غير صحيح"));
                return ready(false);
            }
            // The new password's dialog answers, even once the screen is gone.
            return setAdmin(screen, inLang(l, "New admin password", "كلمة مرور المدير الجديدة"));
        })
        .startAnswering();
}

// Lets the user tick the sections to lock. The ticks, the chips and the summary all work on one
// shared set, `chosen`, and `redraw` brings the widgets in line with it after a change.
QFuture<void> SettingsLock::pickLocks(QWidget* context)
{
    AppScope& scope = AppScope::of(context);
    const L& l = scope.l();
    if (!scope.host())
        return QtFuture::makeReadyFuture();
    const auto list = sections(l);
    // A working copy: Settings is written only after Save, so Cancel drops the changes. A stored
    // key that has no row in `list` stays in the copy and is saved again, unless a chip replaces
    // the whole set.
    auto chosen = std::make_shared<QSet<QString>>(scope.settings().lockedSections());
    QVBoxLayout* column = nullptr;
    QDialog* dialog = newDialog(context, QStringLiteral("pickLocksDialog"),
        inLang(l, "What do you wish to lock?", "ماذا تريد أن تقفل؟"), column);
    dialog->setFixedWidth(420);
    column->addWidget(smallHint(l, UiTexts::whatToLockHint.of(l)));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    column->addLayout(chips);
    // What Save will lock, named: a chip changes many ticks at once, most of them out of sight
    // below the list's fold.
    auto* summary = new QLabel;
    summary->setObjectName(QStringLiteral("lockSummary"));
    summary->setWordWrap(true);
    column->addWidget(summary);
    auto* lines = new QWidget;
    auto* rows = new QVBoxLayout(lines);
    rows->setSpacing(0);
    // Filled in the same order as `list`; redraw relies on index i meaning the same section in
    // both.
    QList<QPair<QCheckBox*, quv::QuvGlyph*>> boxes;
    // The checkbox handlers need the function before it can be written, as it needs the finished
    // `boxes`. They share this holder, which must be filled before the first toggle or chip click,
    // since calling an empty std::function throws.
    auto redraw = std::make_shared<std::function<void()>>();
    for (const auto& [key, label] : list) {
        auto* row = new QHBoxLayout;
        auto* glyph = new quv::QuvGlyph(0xE898, quv::C::sub(), 18);
        auto* box = new QCheckBox(label);
        box->setObjectName(QStringLiteral("lock.") + key);
        row->addWidget(glyph);
        row->addWidget(box, 1);
        rows->addLayout(row);
        boxes.append({ box, glyph });
        // Records the user's tick in the set first, then redraws, so the summary already counts
        // the change.
        QObject::connect(box, &QCheckBox::toggled, dialog, [chosen, key, redraw](bool on) {
            if (on)
                chosen->insert(key);
            else
                chosen->remove(key);
            (*redraw)();
        });
    }
    *redraw = [boxes, list, chosen, summary, words = LockSummary(l)] {
        QStringList names;
        for (int i = 0; i < boxes.size(); ++i) {
            const bool on = chosen->contains(list[i].first);
            // setChecked would otherwise emit toggled, and the handler above would edit `chosen`
            // and start another redraw in the middle of this one.
            QSignalBlocker block(boxes[i].first);
            boxes[i].first->setChecked(on);
            boxes[i].second->setCodePoint(on ? 0xE897 : 0xE898);
            if (on)
                names.append(list[i].second);
        }
        // The names were gathered by walking `list`, so they come in the picker's order rather
        // than the set's. Their number is compared with the number of rows, so stored keys without
        // a row do not count.
        summary->setText(words.text(names, list.size()));
    };
    // Makes a button that replaces the whole selection by `set`. The lambda captures by reference
    // because it runs only within this function; the click handler, which lives on with the
    // dialog, takes copies.
    auto chip = [&](const QString& key, const QString& label, QSet<QString> set) {
        auto* button = new QPushButton(label);
        button->setObjectName(key);
        button->setProperty("quvKind", QStringLiteral("chip"));
        button->setAutoDefault(false);
        QObject::connect(button, &QPushButton::clicked, dialog, [chosen, set, redraw] {
            *chosen = set;
            (*redraw)();
        });
        chips->addWidget(button);
    };
    // Built from the rows themselves, so a section added to sections() is covered by the All chip
    // without further change.
    QSet<QString> all;
    for (const auto& entry : list)
        all.insert(entry.first);
    chip(QStringLiteral("lockSuggested"), inLang(l, "Suggested", "المقترح"), suggested());
    chip(QStringLiteral("lockAll"), inLang(l, "All", "الكل"), all);
    chip(QStringLiteral("lockNone"), inLang(l, "None", "لا شيء"), {});
    chips->addStretch(1);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);
    // As tall as the screen lets it: the whole list in view where it fits.
    auto* scroll = new FittingScroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(lines);
    column->addWidget(scroll, 1);
    column->addWidget(buttons(dialog, l, "Save", "حفظ"));
    (*redraw)();

    QPointer<QWidget> screen(context);
    // Anything but Accepted leaves the locks alone, and so does the fallback value given here.
    auto answer = runDialog<int>(
        *scope.host(), dialog, [](int code) { return code; }, int(QDialog::Rejected));
    return lockFlow()
        .then([answer] { return answer; })
        .then([screen, chosen](int code) {
            // If the screen went while the dialog was open, the choice is dropped and Settings
            // stays as it was.
            AppScope* scope = screen ? AppScope::find(screen) : nullptr;
            if (code == QDialog::Accepted && scope)
                scope->settings().setLockedSections(*chosen);
        })
        .start();
}

// The keys are what the locked set holds and what locked() compares, so renaming one makes entries
// saved under the old key stop matching. Labels may change freely. The order of the rows is the
// order on the screen.
QList<QPair<QString, QString>> SettingsLock::sections(const L& l)
{
    struct Row {
        const char* key;
        const char* en;
        const char* ar;
    };
    // The table holds both languages and is shared by all calls; the label is picked per call, so
    // a change of language shows the next time the list is built.
    static const Row rows[] = {
        { "shop", "Shop name", "اسم المحل" },
        { "theme", "Appearance", "المظهر" },
        { "groups", "Item groups", "مجموعات المواد" },
        { "stores", "Stores", "المستودعات" },
        { "currencies", "Currencies", "دليل العملات" },
        { "payMethods", "Payment methods", "وسائط الدفع" },
        { "expenses", "Expenses", "المصاريف" },
        { "xcenter", "Attributes (XCenter)", "المركز العام (XCenter)" },
        { "delivery", "Delivery methods", "وسائط التوصيل" },
        { "invoiceStyle", "Sale invoice screen", "شاشة فاتورة المبيع" },
        { "hardwareCheck", "Device check", "فحص الأجهزة" },
        { "scale", "Scale", "الميزان" },
        { "custDisplay", "Customer display", "شاشة الزبون" },
        { "poleDisplay", "Pole display (two lines or 8-digit LED)",
            "شاشة العمود (سطران أو LED بثمانية أرقام)" },
        { "printDesign", "Print design", "تصميم الطباعة" },
        { "logo", "Logo", "الشعار" },
        { "lineDiscounts", "Discounts", "الخصومات" },
        { "tax", "Tax", "الضريبة" },
        { "login", "Login", "تسجيل الدخول" },
        { "winPrinters", "Printers (Windows)", "الطابعات (ويندوز)" },
        { "backupFolder", "Automatic backup folder", "مجلد النسخ الاحتياطي التلقائي" },
        { "cashDrawer", "Cash drawer", "درج النقد" },
        { "shortcuts", "Keyboard", "لوحة المفاتيح" },
        { "touchKeyboard", "Windows keyboard", "كيبورد الويندوز" },
        { "backup", "Backup", "النسخ الاحتياطي" },
        { "olvaneData", "Olvane data", "بيانات Olvane" },
        { "maintenance", "Maintenance", "الصيانة" },
        { "diagnostics", "Diagnostics", "التشخيص" },
        { "importItems", "Import items", "استيراد المواد" },
        { "sampleData", "Sample data", "بيانات تجريبية" },
        { "about", "About", "حول" },
    };
    QList<QPair<QString, QString>> out;
    for (const Row& r : rows)
        out.append({ QString::fromLatin1(r.key), inLang(l, r.en, r.ar) });
    return out;
}

// Taken from Settings, so the Suggested chip and the defaults there remain one and the same set.
QSet<QString> SettingsLock::suggested()
{
    return Settings::defaultLockedSections();
}

} // namespace tavlo
