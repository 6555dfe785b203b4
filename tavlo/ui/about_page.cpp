/*
 * Builds the page once, in the constructor, as a single scrolling column, with its texts resolved
 * at that moment. The counts line starts blank and is filled by load() when the database answers.
 * Both contact buttons go through openAddress(), which uses the launcher given at construction and
 * shows the address in the snack bar when opening fails. Holding the maker's line runs a shell
 * timer that ends in showBuild() unless the button is released or the pointer leaves the line
 * first.
 */
#include "tavlo/ui/about_page.h"

#include "quv_ui/src/dash.h"
#include "quv_ui/src/flow_layout.h"
#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/shadow_effect.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/ltr_text.h"
#include "tavlo/l10n/about_texts.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/about/build_number.h"
#include "tavlo/ui/about/url_launcher.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/shell/shell_timers.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavlo {

namespace {

constexpr char32_t aboutPointGlyph = 0xE86C;
constexpr char32_t aboutChatGlyph = 0xE0B7;
constexpr char32_t aboutWebGlyph = 0xEA07;

// The program's logo: the maker's mark on the band's gradient, with curved corners and a soft
// shadow.
class AboutLogo : public QWidget {
public:
    AboutLogo()
    {
        setObjectName(QStringLiteral("aboutLogo"));
        setFixedSize(120, 120);
        // The widget takes ownership of the effect. QColor::fromRgba reads alpha from the top
        // byte, so 0x24 gives 36 of 255, a shadow colour about 14 % opaque.
        setGraphicsEffect(new quv::BoxShadowEffect(
            { { QColor::fromRgba(0x2410201C), QPointF(0, 12), 30, -16 } }, 26, this));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 26, 26);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, quv::C::deep());
        gradient.setColorAt(1, quv::C::deeper());
        painter.fillPath(shape, gradient);
        // The height is fixed and the width follows from the design's proportions, so the mark is
        // never stretched. Moving the origin by half the spare space centres it: vertically (120 -
        // 64) / 2 = 28 pixels.
        const double markHeight = 64;
        const double markWidth
            = markHeight * quv::QuvMarkPainter::designWidth / quv::QuvMarkPainter::designHeight;
        painter.translate((width() - markWidth) / 2, (height() - markHeight) / 2);
        quv::QuvMarkPainter(1.0, quv::C::onDeep()).paint(painter, QSizeF(markWidth, markHeight));
    }
};

// A line of text that reports a long press (held without moving away).
class AboutHeldLabel : public QLabel {
public:
    AboutHeldLabel(const QString& text, std::function<void()> held)
        : QLabel(text)
        , _held(std::move(held))
    {
    }
    // The timer's callback uses this label, so a timer still pending must not outlive it.
    ~AboutHeldLabel() override { _cancel(); }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) {
            QLabel::mousePressEvent(event);
            return;
        }
        // A second press without a release in between must not leave two timers running, since
        // only the last id is remembered.
        _cancel();
        _timer = ShellTimers::current().start(AboutPage::longPressMs, this, [this] {
            // The timer has fired, so its id is dropped before the callback runs; a later release
            // then finds nothing to cancel.
            _timer = 0;
            if (_held)
                _held();
        });
        // Accepting the press keeps the label as the receiver of the moves and the release that
        // follow. An ignored press would pass to the parent, and the hold could no longer be
        // cancelled from here.
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        _cancel();
        QLabel::mouseReleaseEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // Leaving the label ends the hold for good: coming back with the button still down does
        // not start a new timer, only a new press does.
        if (!rect().contains(event->position().toPoint()))
            _cancel();
        QLabel::mouseMoveEvent(event);
    }

private:
    // Zero stands for no running timer, so calling this repeatedly, or before any press, does
    // nothing.
    void _cancel()
    {
        if (_timer)
            ShellTimers::current().cancel(_timer);
        _timer = 0;
    }

    std::function<void()> _held;
    ShellTimers::Id _timer = 0;
};

// The label is made without a parent; the layout it is added to gives it one. Wrapping is on, so
// long translations grow downwards instead of widening the page.
QLabel* aboutText(const QString& text, const quv::QuvTextStyle& style, Qt::Alignment align = Qt::AlignLeading)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setAlignment(align);
    style.applyTo(label);
    return label;
}

} // namespace

AboutPage::AboutPage(QWidget* parent)
    : AboutPage(&UrlLauncher::system(), parent)
{
}

AboutPage::AboutPage(UrlLauncher* launcher, QWidget* parent)
    : Page(parent)
    , _launcher(launcher)
{
    setObjectName(QStringLiteral("aboutPage"));
    const L& texts = AppScope::of(this).l();
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    _bar = new quv::QuvAppBar(AboutTexts::title.of(texts));
    _bar->setBackVisible(true);
    connect(_bar, &quv::QuvAppBar::backPressed, this, &Page::closeIfTop);
    page->addWidget(_bar);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("aboutScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    column->addWidget(new AboutLogo, 0, Qt::AlignHCenter);
    quv::QuvTextStyle productStyle = ThemeText::titleLarge();
    productStyle.weight = 700;
    auto* product = aboutText(AboutTexts::product.of(texts), productStyle, Qt::AlignCenter);
    product->setObjectName(QStringLiteral("aboutProduct"));
    column->addWidget(product);
    // This style is shared by the version, counts and maker lines, so a change here alters all
    // three.
    quv::QuvTextStyle quiet = ThemeText::bodySmall();
    quiet.colour = ThemeText::outline();
    _version = aboutText(
        AboutTexts::version.of(texts) + AboutTexts::versionNumber.toString(), quiet, Qt::AlignCenter);
    _version->setObjectName(QStringLiteral("aboutVersion"));
    column->addWidget(_version);
    column->addWidget(aboutText(AboutTexts::description.of(texts), ThemeText::bodyLarge()));

    quv::QuvTextStyle headingStyle = ThemeText::titleMedium();
    headingStyle.weight = 700;
    headingStyle.colour = ThemeText::primary();
    auto* heading = aboutText(texts.aboutUpgradeTitle(), headingStyle);
    heading->setObjectName(QStringLiteral("aboutHeading"));
    column->addWidget(heading);
    column->addWidget(aboutText(AboutTexts::upgradeText.of(texts), ThemeText::bodyLarge()));
    for (const UiText* point : { &AboutTexts::point1, &AboutTexts::point2, &AboutTexts::point3,
             &AboutTexts::point4, &AboutTexts::point5 }) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        // Aligned to the top, the glyph stays beside the first line when the text wraps; the
        // text's stretch of 1 gives it the rest of the row.
        row->addWidget(new quv::QuvGlyph(aboutPointGlyph, ThemeText::primary(), 18), 0, Qt::AlignTop);
        row->addWidget(aboutText(point->of(texts), ThemeText::bodyLarge()), 1);
        column->addLayout(row);
    }

    auto* contacts = new QWidget;
    contacts->setObjectName(QStringLiteral("aboutContacts"));
    // The layout attaches itself to the widget it is constructed with, which is why the buttons
    // below are added through contacts->layout().
    new quv::FlowLayout(contacts, 10);
    // The number is isolated as left-to-right text so that its digits and signs keep their order
    // inside a right-to-left caption.
    _chat = new QPushButton(quv::QuvSymbols::icon(aboutChatGlyph, ThemeText::primary()),
        AboutTexts::whatsApp.of(texts) + QStringLiteral("  ")
            + ltrIsolate(AboutTexts::chatNumber.toString()));
    _chat->setObjectName(QStringLiteral("aboutWhatsApp"));
    _chat->setProperty("quvKind", QStringLiteral("tonal"));
    connect(_chat, &QPushButton::clicked, this, [this] { openAddress(AboutTexts::chatLink.toString()); });
    contacts->layout()->addWidget(_chat);
    _web = new QPushButton(quv::QuvSymbols::icon(aboutWebGlyph, ThemeText::primary()),
        AboutTexts::website.of(texts) + QStringLiteral("  ") + ltrIsolate(AboutTexts::webDomain.toString()));
    _web->setObjectName(QStringLiteral("aboutWebsite"));
    _web->setProperty("quvKind", QStringLiteral("outlined"));
    connect(_web, &QPushButton::clicked, this, [this] { openAddress(AboutTexts::webAddress.toString()); });
    contacts->layout()->addWidget(_web);
    column->addWidget(contacts, 0, Qt::AlignHCenter);

    _counts = aboutText(QString(), quiet, Qt::AlignCenter);
    _counts->setObjectName(QStringLiteral("aboutCounts"));
    column->addWidget(_counts);
    // The label keeps this callback, so it holds a guarded pointer, which turns null once the page
    // is destroyed, instead of a bare one.
    QPointer<AboutPage> self(this);
    _maker = new AboutHeldLabel(AboutTexts::maker.of(texts), [self] {
        if (self)
            self->showBuild();
    });
    _maker->setObjectName(QStringLiteral("aboutMaker"));
    _maker->setAlignment(Qt::AlignCenter);
    // This label is not made by aboutText(), so style and alignment are set by hand, and it does
    // not wrap.
    quiet.applyTo(_maker);
    column->addWidget(_maker);
    // Takes up the spare height on a tall window, keeping the content together at the top.
    column->addStretch(1);

    // Set after the body has its layout, as QScrollArea requires for the content to be sized
    // properly. The scroll area takes ownership of the body.
    scroll->setWidget(body);
    page->addWidget(scroll, 1);
}

// Does nothing when no navigator is found for `from`. The new page has the navigator as its parent
// and uses the desktop launcher.
void AboutPage::open(QWidget* from)
{
    if (Navigator* nav = Navigator::of(from))
        nav->push(new AboutPage(nav));
}

// Keeps the order of `counts` and shows the keys untranslated. Zero counts are listed too; with no
// counts at all, the text ends after the colon and space.
QString AboutPage::countsText(const L& l, const db::AppDatabase::Counts& counts)
{
    QStringList parts;
    for (const auto& [key, n] : counts)
        parts.append(key + QLatin1Char(' ') + QString::number(n));
    return AboutTexts::deviceHolds.of(l) + QStringLiteral(": ") + parts.join(QStringLiteral("  \u00B7  "));
}

void AboutPage::load()
{
    // Cleared first so that figures from an earlier load are not shown as current while the new
    // ones are on their way.
    _counts->clear();
    // The answer may arrive after the page has been closed, and is then dropped.
    QPointer<AboutPage> self(this);
    fetch(db().counts(), [self](const db::AppDatabase::Counts& counts) {
        if (self)
            self->_counts->setText(countsText(self->l(), counts));
    });
}

// An attempt can fail in three ways: the launcher throws at once, its future carries an exception,
// or it answers false. All three end in the same snack bar. The address is captured by value
// because the answer may come after this call has returned.
void AboutPage::openAddress(const QString& address)
{
    QFuture<bool> opened;
    try {
        opened = _launcher->open(QUrl(address));
    } catch (...) {
        // Turns an immediate throw into a finished false, so that it takes the same path as a
        // launcher that declined.
        opened = QtFuture::makeReadyFuture(false);
    }
    step(
        opened,
        [this, address](bool ok) {
            if (!ok)
                ContextX::snack(this, address);
        },
        [this, address](const std::exception_ptr& refused) {
            // A launcher that failed opened nothing, as one that answered false: the address
            // itself is shown, which is all the user needs.
            ContextX::snack(this, address);
            return true;
        });
}

void AboutPage::showBuild()
{
    const ControlContext ctx = control();
    // Checked before the dialog is created, so without a host nothing is built and left behind.
    if (!ctx.host)
        return;
    const L& texts = l();
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("buildDialog"));
    auto* column = new QVBoxLayout(dialog);
    // Two lines, the build number and then the install id. The text can be selected with the
    // mouse, so that the user can copy it.
    auto* text = new QLabel(AboutTexts::build.of(texts) + QStringLiteral(": ") + buildNumber()
        + QLatin1Char('\n') + settings().installId());
    text->setObjectName(QStringLiteral("buildText"));
    // Numbers and the id read left to right also in Arabic.
    text->setLayoutDirection(Qt::LeftToRight);
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(text);
    auto* close = new QPushButton(AboutTexts::close.of(texts));
    close->setObjectName(QStringLiteral("closeButton"));
    close->setProperty("quvKind", QStringLiteral("text"));
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    column->addWidget(close, 0, Qt::AlignTrailing);
    // The dialog only informs: its code is passed through unchanged and the result is not used
    // here.
    runDialog<int>(
        *ctx.host, dialog, [](int code) { return code; }, 0);
}

} // namespace tavlo
