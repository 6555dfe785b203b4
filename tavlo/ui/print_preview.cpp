/*
 * Draws a made-up sale receipt with the current print settings and shows its pages as pictures.
 * load() starts one chain: the units list, then the PDF bytes, then the images, and _show() turns
 * those into labels. A stack of three widgets (progress, error, scrolled sheets) holds the state,
 * and rendering() and errorText() read it from there, not from flags. _thermal is set before the
 * chain starts, since the PDF layout, the resolution and the shown width all depend on it. After
 * that only the size of the sheets changes, with the viewport.
 */
#include "tavlo/ui/print_preview.h"

#include "quv_ui/src/look.h"
#include "quv_ui/src/shadow_effect.h"
#include "tavlo/core/app_error.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/catalogue/catalogue_types.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/print_preview_texts.h"
#include "tavlo/services/pdf_raster.h"
#include "tavlo/services/pdf_service.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/doc_type_name.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/navigator.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPromise>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlo {

namespace PreviewT = PrintPreviewTexts;

namespace {

constexpr int previewSaleType = 22;

// The name of the unit `defaultUnit`, else of the first live unit by name, else "".
QString previewSampleUnit(const std::vector<db::Unit>& units, qint64 defaultUnit)
{
    for (const db::Unit& unit : units) {
        if (unit.uid == defaultUnit)
            return unit.aNa;
    }
    // Nothing is sorted here, so the fallback is the first by name only as long as the list
    // arrives in that order. The empty check has to come first, as front() on an empty vector is
    // undefined.
    return units.empty() ? QString() : units.front().aNa;
}

} // namespace

ReceiptDoc sampleReceipt(const L& l, const Settings& settings, const QString& unitName)
{
    ReceiptDoc::Fields f;
    f.shop = settings.shopName();
    f.title = docTypeName(l, previewSaleType);
    f.party = PreviewT::party.of(l);
    f.payText = PreviewT::payText.of(l);
    f.currency = settings.currency();
    f.number = 1;
    f.date = QDateTime::currentDateTime();
    f.lines = {
        ReceiptLine(PreviewT::item.of(l, { QStringLiteral("1") }), 2, 1500, 3000, unitName),
        ReceiptLine(PreviewT::item.of(l, { QStringLiteral("2") }), 1, 4000, 3600, unitName, 400),
        ReceiptLine(PreviewT::item.of(l, { QStringLiteral("3") }), 0.85, 2000, 1700, QString(), 0, 3),
    };
    // The totals are written by hand, not added up: 2 × 1500 = 3000, 4000 − 400 = 3600 and 0.85 ×
    // 2000 = 1700 make 8300. Changing a line above means changing both figures here.
    f.subtotal = 8300;
    f.total = 8300;
    f.labels = invoiceLabels(l);
    f.header = settings.printHeaderLines();
    f.footer = settings.printFooterLines(PreviewT::thanks.of(l));
    f.note = settings.printNote() ? PreviewT::note.of(l) : QString();
    return ReceiptDoc(std::move(f));
}

PrintPreviewPage::PrintPreviewPage(QWidget* parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("printPreviewPage"));
    const L& texts = l();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _bar = new quv::QuvAppBar(PreviewT::title.of(texts));
    _bar->setBackVisible(true);
    connect(_bar, &quv::QuvAppBar::backPressed, this, &Page::closeIfTop);
    column->addWidget(_bar);

    _stack = new QStackedWidget;
    auto* waiting = new QWidget;
    auto* waitColumn = new QVBoxLayout(waiting);
    auto* progress = new QProgressBar;
    progress->setObjectName(QStringLiteral("printPreviewProgress"));
    // A range of 0 to 0 turns the bar into a moving busy indicator, since the chain reports no
    // percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumWidth(240);
    waitColumn->addWidget(progress, 0, Qt::AlignCenter);
    // This must stay the first widget added: _render() and rendering() refer to it as index 0. A
    // new stack shows index 0, so rendering() is already true before load() runs.
    _stack->addWidget(waiting);

    _error = new QLabel;
    _error->setObjectName(QStringLiteral("printPreviewError"));
    _error->setAlignment(Qt::AlignCenter);
    _error->setWordWrap(true);
    _stack->addWidget(_error);

    _scroll = new QScrollArea;
    _scroll->setObjectName(QStringLiteral("printPreviewScroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    _sheetColumn = new QVBoxLayout(body);
    _sheetColumn->setContentsMargins(16, 16, 16, 16);
    _sheetColumn->setSpacing(16);
    auto* hint = new HintText(
        &texts, PreviewT::hint.of(texts), {}, nullptr, ThemeText::bodySmall(), Qt::AlignHCenter);
    _sheetColumn->addWidget(hint);
    _sheetColumn->addStretch(1);
    _scroll->setWidget(body);
    // The sheets have fixed sizes and do not follow the layout, so the viewport's resize events
    // are watched to refit them.
    _scroll->viewport()->installEventFilter(this);
    _stack->addWidget(_scroll);
    column->addWidget(_stack, 1);
}

// The labels are children, deleted by QWidget's destructor after this body has run, so the
// pointers in _sheets are still valid here.
PrintPreviewPage::~PrintPreviewPage()
{
    // The pictures go with the page.
    for (QLabel* sheet : _sheets)
        sheet->clear();
    _pictures.clear();
}

QFuture<void> PrintPreviewPage::open(QWidget* from)
{
    Navigator* nav = Navigator::of(from);
    if (!nav)
        return QtFuture::makeReadyFuture();
    // QPromise can only be moved, so it is shared between this function and the lambda. Tying
    // finish() to destroyed completes the future however the page goes away.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto* page = new PrintPreviewPage(nav);
    QObject::connect(page, &QObject::destroyed, [promise] { promise->finish(); });
    nav->push(page);
    return promise->future();
}

int PrintPreviewPage::displayWidth(int available, bool thermal)
{
    // An available width of 400 gives 368 for both kinds; 1000 gives 380 on the roll and 820 on
    // A4; 100 would give 68 and is raised to 120.
    return std::clamp(available - 32, 120, thermal ? 380 : 820);
}

QString PrintPreviewPage::errorText() const
{
    return _stack->currentWidget() == _error ? _error->text() : QString();
}

bool PrintPreviewPage::rendering() const
{
    return _stack->currentIndex() == 0;
}

void PrintPreviewPage::load()
{
    // One render per opening: later changes of the settings do not redraw the pictures.
    if (_started)
        return;
    _started = true;
    _render();
}

void PrintPreviewPage::_render()
{
    _stack->setCurrentIndex(0);
    _thermal = settings().printPaper() != QLatin1String("a4");
    fetch(db().catalogue().unitsList(), [this](const std::vector<db::Unit>& units) {
        const Settings& s = settings();
        const ReceiptDoc doc = sampleReceipt(l(), s, previewSampleUnit(units, s.defaultUnit()));
        const bool rtl = s.locale() == QLatin1String("ar");
        const PdfService pdf(s);
        const double dpi = dpiFor(_thermal);
        fetch(_thermal ? pdf.buildRoll(doc, rtl) : pdf.build(doc, rtl), [this, dpi](const QByteArray& bytes) {
            fetch(PdfRaster::pages(bytes, dpi),
                [this](std::vector<QImage> pictures) { _show(std::move(pictures)); });
        });
    });
}

void PrintPreviewPage::failed(std::exception_ptr error)
{
    // A render that failed says so on the page; nothing is logged.
    _pictures.clear();
    // The text stays in the label, which is why errorText() checks that the label is the current
    // widget before returning it.
    _error->setText(PreviewT::failed.of(l()) + QLatin1Char('\n') + errorMessage(error));
    _stack->setCurrentWidget(_error);
}

void PrintPreviewPage::_show(std::vector<QImage> pictures)
{
    _pictures = std::move(pictures);
    for (const QImage& picture : _pictures) {
        auto* sheet = new QLabel;
        sheet->setObjectName(QStringLiteral("printPreviewSheet"));
        // The pixmap is stretched to whatever size the label has, so the proportions are right
        // only because _fitSheets() sets both sides.
        sheet->setScaledContents(true);
        sheet->setPixmap(QPixmap::fromImage(picture));
        sheet->setStyleSheet(QStringLiteral("background: white;"));
        sheet->setGraphicsEffect(
            new quv::BoxShadowEffect({ { QColor(0, 0, 0, 40), QPointF(0, 2), 8, 0 } }, 0, sheet));
        // The last item of the column is the stretch, so count() − 1 inserts just before it. With
        // the hint and the stretch the first sheet goes to index 1, the next to index 2, which
        // keeps the page order.
        _sheetColumn->insertWidget(_sheetColumn->count() - 1, sheet, 0, Qt::AlignHCenter);
        _sheets << sheet;
    }
    _stack->setCurrentWidget(_scroll);
    _fitSheets();
}

void PrintPreviewPage::_fitSheets()
{
    const int w = displayWidth(_scroll->viewport()->width(), _thermal);
    for (qsizetype i = 0; i < _sheets.size() && i < qsizetype(_pictures.size()); ++i) {
        const QImage& picture = _pictures[size_t(i)];
        // The height follows the picture's proportions: 600 by 1500 shown 380 wide becomes 950
        // high. An image without width gets height 0 instead of a division by zero.
        const int h = picture.width() > 0 ? qRound(double(picture.height()) * w / picture.width()) : 0;
        _sheets[i]->setFixedSize(w, h);
    }
}

bool PrintPreviewPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _scroll->viewport() && event->type() == QEvent::Resize)
        _fitSheets();
    // The event is only observed: the base class still decides whether it is consumed, so the
    // viewport's own handling of the resize is not cut off here.
    return Page::eventFilter(watched, event);
}

} // namespace tavlo
