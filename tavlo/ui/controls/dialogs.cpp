/*
 * Builds the question, password and long-text dialogs and turns the closing of each into a future.
 * A prompt first checks that its screen is shown and has a host, and otherwise answers at once
 * without a dialog. It then makes a QDialog owned by the screen, limits it to the screen's free
 * area through onScreen, and hands it to runDialog with a function that turns the close code into
 * the answer. Size and wrapping are settled before the dialog shows, while an event filter left on
 * it corrects its position on later shows and resizes.
 */
#include "tavlo/ui/controls/dialogs.h"

#include "tavlo/core/flow.h"
#include "tavlo/ui/controls/fitting_scroll.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/short_body.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace tavlo {

namespace {

// The content follows the area's width and there is no horizontal bar, so long text has to wrap
// and only scrolls vertically. setWidget hands ownership of `content` to the area, which is why
// callers create it without a parent.
QScrollArea* scrolling(QWidget* content, QWidget* parent)
{
    auto* area = new FittingScroll(parent);
    area->setObjectName(QStringLiteral("dialogScroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(content);
    return area;
}

// "Cancel" as a text button and the filled default button "OK".
QDialogButtonBox* cancelOk(const L* l, QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* cancel = buttons->addButton(inLang(l, "Cancel", "إلغاء"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("quvKind", QStringLiteral("text"));
    // Push buttons inside a QDialog are auto-default, so without this a focused "Cancel" would
    // become the button that Enter presses.
    cancel->setAutoDefault(false);
    QPushButton* ok = buttons->addButton(inLang(l, "OK", "موافق"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    ok->setProperty("quvKind", QStringLiteral("filled"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// Room left for the window manager's frame and title bar inside the screen's free area.
constexpr int dialogFrameWidth = 32;
constexpr int dialogFrameHeight = 64;
// The longest run, in UTF-16 units, that withBreaks leaves without a break chance.
constexpr int dialogRunBreak = 30;

// Moves its dialog back inside the room whenever it shows or changes size: the dialog is centred
// over its screen before its layout has its final size.
class DialogRoomKeeper : public QObject {
public:
    // The dialog is both parent and watched object, so the keeper goes with it and `_dialog` stays
    // valid for as long as the filter runs.
    DialogRoomKeeper(QDialog* dialog, const QRect& room)
        : QObject(dialog)
        , room(room)
        , _dialog(dialog)
    {
        dialog->installEventFilter(this);
    }

    void place()
    {
        // A hidden dialog is left alone; the filter calls again when the Show event arrives.
        if (!_dialog->isVisible())
            return;
        const QRect frame = _dialog->frameGeometry();
        // QRect's right() is left + width - 1, hence the + 1: in a room from 0 to 999 a frame 400
        // wide may start at 600 at most. The inner max keeps the upper bound from dropping below
        // the lower one, which std::clamp requires; a frame larger than the room therefore starts
        // at the room's left or top edge.
        const QPoint inside(
            std::clamp(frame.x(), room.left(), std::max(room.left(), room.right() + 1 - frame.width())),
            std::clamp(frame.y(), room.top(), std::max(room.top(), room.bottom() + 1 - frame.height())));
        if (inside != frame.topLeft())
            _dialog->move(_dialog->pos() + (inside - frame.topLeft()));
    }

    // Replaced by keepDialogInside when the dialog already has a keeper; the next place() uses the
    // new value.
    QRect room;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == _dialog && (event->type() == QEvent::Show || event->type() == QEvent::Resize))
            place();
        // The event is only observed: the base filter returns false, so the dialog still handles
        // it itself.
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog* _dialog;
};

QRect screenRoom(const ControlContext& ctx)
{
    const QScreen* screen = ctx.screen ? ctx.screen->screen() : nullptr;
    return screen ? screen->availableGeometry() : QRect();
}

// The dialog, kept inside the free area of its screen's screen.
QDialog* onScreen(const ControlContext& ctx, QDialog* dialog)
{
    const QRect room = screenRoom(ctx);
    // screenRoom gives a null rectangle when there is no screen to measure, and the dialog then
    // keeps its own size and position.
    if (room.isValid())
        keepDialogInside(dialog, room);
    return dialog;
}

template <typename T> QFuture<T> readyFuture(T value)
{
    return QtFuture::makeReadyFuture(std::move(value));
}

} // namespace

// Counts the characters since the last space or break and puts a break before the one that would
// exceed the limit. A run of 60 gets one break, before its 31st character, which counts as 1 of
// the next run; a run of 61 gets a second before its 61st. A low surrogate never gets a break in
// front of it, as that would split its pair, so the break waits for the next character.
QString withBreaks(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / dialogRunBreak);
    int run = 0;
    for (QChar c : text) {
        const bool breaks = c.isSpace() || c == QChar(0x200B);
        run = breaks ? 0 : run + 1;
        if (run > dialogRunBreak && !c.isLowSurrogate()) {
            out += QChar(0x200B);
            run = 1;
        }
        out += c;
    }
    return out;
}

// May be called again for the same dialog: the maximum size can only shrink, and the existing
// keeper takes the new room. A room of 1920 by 1040 allows a dialog of 1888 by 976, the rest being
// left for the frame; the lower bound of 1 keeps the size positive in a tiny room.
void keepDialogInside(QDialog* dialog, const QRect& room)
{
    const QSize most(
        std::max(room.width() - dialogFrameWidth, 1), std::max(room.height() - dialogFrameHeight, 1));
    dialog->setMaximumSize(most.boundedTo(dialog->maximumSize()));
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (!label->wordWrap() && label->sizeHint().width() > most.width())
            label->setWordWrap(true);
    }
    if (dialog->width() > most.width() || dialog->height() > most.height())
        dialog->resize(dialog->size().boundedTo(most));
    DialogRoomKeeper* keeper = nullptr;
    // DialogRoomKeeper has no Q_OBJECT, so findChild could not tell it from other objects; the
    // dynamic_cast can. Reusing the one found avoids two filters moving the dialog to different
    // rooms.
    for (QObject* child : dialog->children()) {
        if (auto* found = dynamic_cast<DialogRoomKeeper*>(child))
            keeper = found;
    }
    if (keeper)
        keeper->room = room;
    else
        keeper = new DialogRoomKeeper(dialog, room);
    keeper->place();
}

QFuture<bool> confirm(
    const ControlContext& ctx, const QString& text, const QString& shortKey, const QString& title)
{
    if (!ctx.shown() || !ctx.host)
        return readyFuture(false);
    auto* dialog = new QDialog(ctx.screen);
    dialog->setObjectName(QStringLiteral("confirmDialog"));
    if (!title.isEmpty())
        dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(scrolling(new ShortBody(ctx.l, withBreaks(text), shortKey), dialog), 1);
    column->addWidget(cancelOk(ctx.l, dialog));
    return runDialog<bool>(
        *ctx.host, onScreen(ctx, dialog), [](int code) { return code == QDialog::Accepted; }, false);
}

QFuture<bool> askPassword(const ControlContext& ctx, const PasswordChecks& checks)
{
    if (!ctx.shown() || !ctx.host)
        return readyFuture(false);
    const L* l = ctx.l;
    auto* dialog = new QDialog(ctx.screen);
    dialog->setObjectName(QStringLiteral("passwordDialog"));
    dialog->setWindowTitle(inLang(l, "Enter the password", "أدخل كلمة المرور"));
    auto* column = new QVBoxLayout(dialog);
    auto* title = new QLabel(dialog->windowTitle(), dialog);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    title->setFont(titleFont);
    column->addWidget(title);
    auto* label = new QLabel(inLang(l, "Password", "كلمة السر"), dialog);
    column->addWidget(label);
    auto* input = new QLineEdit(dialog);
    input->setObjectName(QStringLiteral("passwordInput"));
    input->setEchoMode(QLineEdit::Password);
    input->setLayoutDirection(Qt::LeftToRight);
    input->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    input->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
    label->setBuddy(input);
    column->addWidget(input);
    column->addWidget(cancelOk(l, dialog));
    QObject::connect(input, &QLineEdit::returnPressed, dialog, &QDialog::accept);
    input->setFocus();

    // The typed text is checked once the dialog has closed, and only when it closed with "OK".
    struct Outcome {
        bool confirmed = false;
        QString text;
    };
    // The typed text is copied into the outcome as the dialog closes, so the checks below need
    // neither the dialog nor its field.
    QFuture<Outcome> closed = runDialog<Outcome>(
        *ctx.host, onScreen(ctx, dialog),
        [input](int code) {
            return Outcome { code == QDialog::Accepted, input->text() };
        },
        Outcome {});
    input->setFocus();

    // The flow is given the application object, not the screen, because the screen may be gone by
    // the time the dialog has closed; ctx.shown() is asked again before the notice for the same
    // reason.
    return Flow(QCoreApplication::instance(), nullptr)
        .then([closed] { return closed; })
        .then([ctx, checks](const Outcome& outcome) {
            bool accepted = false;
            if (outcome.confirmed) {
                // The admin check runs only when the login check is absent or refuses. Each
                // function is tested first because calling an empty std::function throws; with
                // both empty no text is accepted.
                accepted = (checks.login && checks.login(outcome.text))
                    || (checks.admin && checks.admin(outcome.text));
                if (!accepted && ctx.shown() && ctx.host)
                    ctx.host->snack(inLang(ctx.l, "Wrong password", "كلمة المرور خاطئة"));
            }
            return accepted;
        })
        .startAnswering();
}

QFuture<void> showLongText(const ControlContext& ctx, const QString& text)
{
    if (!ctx.shown() || !ctx.host)
        return QtFuture::makeReadyFuture();
    auto* dialog = new QDialog(ctx.screen);
    dialog->setObjectName(QStringLiteral("longTextDialog"));
    auto* column = new QVBoxLayout(dialog);
    auto* label = new QLabel(withBreaks(text));
    label->setObjectName(QStringLiteral("longText"));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    column->addWidget(scrolling(label, dialog), 1);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* ok = buttons->addButton(inLang(ctx.l, "OK", "موافق"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    ok->setProperty("quvKind", QStringLiteral("filled"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    column->addWidget(buttons);
    // The close code is ignored, since any way of closing counts as having read the text; endOf
    // reduces the result to a bare completion.
    QFuture<bool> closed = runDialog<bool>(
        *ctx.host, onScreen(ctx, dialog), [](int) { return true; }, true);
    return endOf(closed, QCoreApplication::instance());
}

} // namespace tavlo
