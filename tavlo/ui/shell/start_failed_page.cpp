/*
 * Builds a start-up error page once, in the constructor, and afterwards only folds or unfolds its
 * details. The error is reduced to one flag there, and that flag picks the title, the hint and
 * whether a repair button exists. Both ways forward end in the same callback: Retry calls it
 * directly, and Repair calls it once the data file has been swapped. The details are cleaned
 * before they are stored, so the label and the clipboard share one text.
 */
#include "tavlo/ui/shell/start_failed_page.h"
#include "tavlo/ui/shell/centred_column.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/ui_texts.h"
#include "tavlo/db/schema/newer_database_exception.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/error_text.h"
#include "tavlo/services/safe_text.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/routes/shell_routes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {

// An exception_ptr does not show its type, so the error is rethrown and sorted by the catch
// clauses. It is unwrapped first, because a wrapper around NewerDatabaseException would land in
// the catch-all and count as an ordinary failure. A null pointer is answered before that, since
// rethrowing null is undefined.
bool isNewer(const std::exception_ptr& error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(ErrorText::unwrap(error));
    } catch (const db::NewerDatabaseException&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

// The texts must not be null, as the body dereferences them at once. Their parameter is moved from
// in the initialiser list, so the body reads _l and not l. The settings and the host are plain
// pointers the page does not own; the host may be null, and an empty onRetry is accepted.
StartFailedPage::StartFailedPage(const QString& details, std::function<void()> onRetry, Settings* settings,
    std::exception_ptr error, std::shared_ptr<const L> l, UiHost* host, QWidget* parent)
    : Page(parent)
    , _onRetry(std::move(onRetry))
    , _settings(settings)
    , _l(std::move(l))
    , _host(host)
    , _newer(isNewer(error))
    , _details(SafeText::clean(details))
{
    setObjectName(QStringLiteral("startFailedPage"));
    const L& lang = *_l;
    setLayoutDirection(lang.isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
    const auto& scheme = quv::tavloTheme().scheme;

    QVBoxLayout* column = centredColumn(this, 560, 16);

    // This stretch and the one after the details share the spare height, which keeps the content
    // in the middle.
    column->addStretch(1);
    column->addWidget(new quv::QuvGlyph(0xF052, scheme.error, 56), 0, Qt::AlignHCenter);
    column->addSpacing(12);
    _title = new QLabel(_newer
            ? inLang(lang, "This data is from a newer QUV Tavlo", "هذه البيانات من إصدار أحدث من QUV Tavlo")
            : inLang(lang, "QUV Tavlo could not start", "تعذّر تشغيل QUV Tavlo"));
    _title->setObjectName(QStringLiteral("startTitle"));
    _title->setAlignment(Qt::AlignCenter);
    _title->setWordWrap(true);
    QFont big = _title->font();
    big.setPixelSize(22);
    big.setWeight(QFont::Bold);
    _title->setFont(big);
    column->addWidget(_title);
    column->addSpacing(8);
    const QString hint = _newer ? inLang(lang, "Your data is untouched. Install the latest version",
                             "بياناتك لم تُمس. ثبّت آخر إصدار من البرنامج")
                                : UiTexts::startFailedHint.of(lang);
    auto* hintText = new HintText(&lang, hint, {}, nullptr, std::nullopt, Qt::AlignCenter);
    hintText->setObjectName(QStringLiteral("startHint"));
    column->addWidget(hintText);
    column->addSpacing(20);
    // A newer database gets no repair button at all. _newer does not change after construction, so
    // the button never has to appear or vanish later.
    if (!_newer) {
        auto* repairButton
            = new QPushButton(quv::QuvSymbols::icon(0xE3F3, scheme.onPrimary), lang.repairData());
        repairButton->setObjectName(QStringLiteral("startRepair"));
        repairButton->setProperty("quvKind", QStringLiteral("filled"));
        connect(repairButton, &QPushButton::clicked, this, &StartFailedPage::repair);
        column->addWidget(repairButton);
        column->addSpacing(8);
    }
    auto* retryButton = new QPushButton(
        quv::QuvSymbols::icon(0xE5D5, scheme.primary), inLang(lang, "Retry", "إعادة المحاولة"));
    retryButton->setObjectName(QStringLiteral("startRetry"));
    retryButton->setProperty("quvKind", QStringLiteral("outlined"));
    connect(retryButton, &QPushButton::clicked, this, &StartFailedPage::retry);
    column->addWidget(retryButton);
    column->addSpacing(16);

    auto* fold = new QToolButton;
    fold->setObjectName(QStringLiteral("startDetails"));
    fold->setText(inLang(lang, "Details for support", "تفاصيل للدعم الفني"));
    fold->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The kit's chevron rather than the style's arrow, which runs into the label in right to left.
    const QColor chevronColour = scheme.primary;
    fold->setIcon(quv::QuvSymbols::icon(0xE5CF, chevronColour));
    fold->setIconSize(QSize(18, 18));
    fold->setAutoRaise(true);
    fold->setCheckable(true);
    column->addWidget(fold);
    _detailsBox = new QWidget;
    auto* box = new QVBoxLayout(_detailsBox);
    box->setContentsMargins(0, 0, 0, 0);
    auto* copy = new QPushButton(quv::QuvSymbols::icon(0xE14D, scheme.primary), inLang(lang, "Copy", "نسخ"));
    copy->setObjectName(QStringLiteral("startCopy"));
    copy->setProperty("quvKind", QStringLiteral("text"));
    copy->setIconSize(QSize(18, 18));
    connect(copy, &QPushButton::clicked, this, &StartFailedPage::copyDetails);
    // Trailing follows the layout direction: right in English, left in Arabic.
    box->addWidget(copy, 0, Qt::AlignTrailing);
    auto* text = new QLabel(_details);
    text->setObjectName(QStringLiteral("startDetailsText"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The technical text stays left to right on an Arabic page too. Qt mirrors AlignLeft in a
    // right-to-left widget, so the alignment below depends on this direction.
    text->setLayoutDirection(Qt::LeftToRight);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setWordWrap(true);
    QFont small = text->font();
    small.setPixelSize(12);
    text->setFont(small);
    auto* textScroll = new QScrollArea;
    // The label takes the viewport's width, so its lines wrap. Past 260 pixels of height the text
    // scrolls instead of pushing the buttons away.
    textScroll->setWidgetResizable(true);
    textScroll->setMaximumHeight(260);
    textScroll->setWidget(text);
    box->addWidget(textScroll);
    // Hidden explicitly before it joins the page, so showing the page does not open the details
    // with it.
    _detailsBox->hide();
    column->addWidget(_detailsBox);
    column->addStretch(1);
    // The icon is chosen after the switch, from the state of the box and not from the signal's
    // argument. The colour is captured by value because the lambda outlives the constructor's
    // locals.
    connect(fold, &QToolButton::toggled, this, [this, fold, chevronColour](bool) {
        toggleDetails();
        fold->setIcon(quv::QuvSymbols::icon(detailsOpen() ? quv::Sym::expandLess : 0xE5CF, chevronColour));
    });
}

QString StartFailedPage::title() const
{
    return _title->text();
}

bool StartFailedPage::detailsOpen() const
{
    // isHidden looks at the box's own flag. isVisible would also be false while the page itself is
    // not on screen, and toggleDetails would then misread an open box.
    return !_detailsBox->isHidden();
}

void StartFailedPage::toggleDetails()
{
    _detailsBox->setVisible(!detailsOpen());
}

void StartFailedPage::retry()
{
    if (_onRetry)
        _onRetry();
}

void StartFailedPage::repair()
{
    // No database and no close or reopen steps are passed here, unlike in TavloApp. A repair that
    // swapped nothing leaves the page as it is; a swapped file goes through the ordinary retry.
    act(openDataRepair(ControlContext { this, _l.get(), _host }, _settings), [this](bool swapped) {
        if (swapped)
            retry();
    });
}

void StartFailedPage::failed(std::exception_ptr error)
{
    // Logged first and without conditions, so the error leaves a trace even when there is no host
    // to show it.
    Diag::log(QStringLiteral("error"), ErrorText::details(error, std::nullopt));
    if (_host)
        _host->snack(ErrorText::explain(*_l, error));
}

void StartFailedPage::copyDetails()
{
    QGuiApplication::clipboard()->setText(_details);
    if (_host)
        _host->snack(inLang(*_l, "Copied", "تم النسخ"));
}

} // namespace tavlo
