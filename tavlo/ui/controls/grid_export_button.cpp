/*
 * Offers a report's table for printing, PDF sharing and CSV saving from a tool button's menu. The
 * menu is rebuilt each time it opens, and a chosen item goes through choose to its entry's action.
 * The built-in actions share _run, which fetches the table and starts the output as a flow tied to
 * the button, so that failures from _print and _saveCsv end in the same message. Language,
 * settings and dialogs are looked up from the button when they are needed, not kept.
 */
#include "tavlo/ui/controls/grid_export_button.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/look.h"
#include "quv_ui/src/material.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/flow.h"
#include "tavlo/l10n/grid_texts.h"
#include "tavlo/services/print_service.h"
#include "tavlo/services/settings.h"
#include "tavlo/services/table_export.h"
#include "tavlo/services/table_pdf.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/print_dialogs.h"
#include "tavlo/ui/controls/widget_table_save_dialogs.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QMenu>
#include <QPixmap>

namespace tavlo {

namespace {
constexpr char32_t gridShareGlyph = 0xE80D;
constexpr char32_t gridPrintGlyph = 0xE8AD;
constexpr char32_t gridPdfGlyph = 0xE415;
constexpr char32_t gridCsvGlyph = 0xF1BE;
constexpr int gridMenuIconSize = 20;
} // namespace

GridExportButton::GridExportButton(TableOf tableOf, QList<GridExportEntry> extra, QWidget* parent)
    : QToolButton(parent)
    , _tableOf(std::move(tableOf))
    , _extra(std::move(extra))
    , _pdfMaker([this](const Settings& settings) {
        // Runs at each print or share, so the dialogs' context is looked up from where the button
        // is then, not from where it was constructed.
        return TablePdf::make(settings,
            std::make_shared<SystemPrintService>(
                std::make_shared<WidgetPrintDialogs>(ContextX::control(this))));
    })
    , _menu(new QMenu(this))
{
    setObjectName(QStringLiteral("gridExport"));
    setIconSize(QSize(24, 24));
    setPopupMode(QToolButton::InstantPopup);
    _menu->setObjectName(QStringLiteral("gridExportMenu"));
    // Item height 48; the icon and a gap of 12 before the label.
    _menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0px 16px 0px 8px; }"
                                        "QMenu::icon { padding-left: 12px; padding-right: 12px; }"));
    setMenu(_menu);
    // Filling the menu as it opens gives it the labels, colours and direction in force at that
    // moment.
    connect(_menu, &QMenu::aboutToShow, this, &GridExportButton::_fillMenu);
    _render();
}

bool GridExportButton::event(QEvent* event)
{
    const bool handled = QToolButton::event(event);
    // The tip's language and the icon's colour depend on the ancestors, so both are worked out
    // again on polish and under a new parent.
    if (event->type() == QEvent::Polish || event->type() == QEvent::ParentChange)
        _render();
    return handled;
}

void GridExportButton::_render()
{
    const AppScope* scope = AppScope::find(this);
    const QString tip = inLang(scope ? &scope->l() : nullptr, GridTexts::share);
    setToolTip(tip);
    setAccessibleName(tip);
    bool onBar = false;
    // Any ancestor counts, not just the direct parent; the walk stops at the first app bar found.
    for (const QWidget* w = parentWidget(); w && !onBar; w = w->parentWidget())
        onBar = qobject_cast<const quv::QuvAppBar*>(w) != nullptr;
    const auto& theme = quv::tavloTheme().components;
    setIcon(quv::QuvSymbols::icon(gridShareGlyph, onBar ? theme.appBar.actionsIconColour : theme.iconColour));
}

QList<GridExportEntry> GridExportButton::entries()
{
    const AppScope* scope = AppScope::find(this);
    const L* l = scope ? &scope->l() : nullptr;
    QList<GridExportEntry> out {
        { gridPrintGlyph, inLang(l, GridTexts::printA4),
            [this] {
                _run([this](const ReportTable& t) { return _print(t, false); });
                // Ready at once, before the output is done: its end and its errors belong to the
                // flow in `_run`.
                return QtFuture::makeReadyFuture();
            } },
        { gridPdfGlyph, inLang(l, GridTexts::sharePdf),
            [this] {
                _run([this](const ReportTable& t) { return _print(t, true); });
                return QtFuture::makeReadyFuture();
            } },
        { gridCsvGlyph, inLang(l, GridTexts::exportCsv),
            [this] {
                _run([this](const ReportTable& t) { return _saveCsv(t); });
                return QtFuture::makeReadyFuture();
            } },
    };
    out += _extra;
    return out;
}

void GridExportButton::choose(int index)
{
    // The built-in entries come first, so 0 to 2 are print, PDF and CSV, and 3 is the first of the
    // page's own. An index out of range or an entry without an action does nothing.
    const QList<GridExportEntry> all = entries();
    if (index < 0 || index >= all.size() || !all[index].action)
        return;
    all[index].action();
}

void GridExportButton::_fillMenu()
{
    _menu->clear();
    const QColor colour = quv::tavloTheme().components.iconColour;
    const QList<GridExportEntry> all = entries();
    for (int i = 0; i < all.size(); ++i) {
        QIcon icon = quv::QuvSymbols::icon(all[i].glyph, colour);
        QPixmap picture = icon.pixmap(gridMenuIconSize, gridMenuIconSize);
        // QIcon has no flip of its own, so the glyph is turned as an image, left to right only.
        if (all[i].mirrored && isRightToLeft())
            picture = QPixmap::fromImage(picture.toImage().mirrored(true, false));
        QAction* action = _menu->addAction(picture, all[i].label);
        // Captures the position, not the entry: choose builds the list again, and its order holds
        // because `_extra` is not changed after construction.
        connect(action, &QAction::triggered, this, [this, i] { choose(i); });
    }
}

void GridExportButton::_run(const std::function<QFuture<void>(const ReportTable&)>& action)
{
    if (!_tableOf)
        return;
    const std::optional<ReportTable> table = _tableOf();
    if (!table)
        return;
    // Nothing is shown once the button is gone: the flow goes with it.
    Flow(this, [this](std::exception_ptr error) {
        const AppScope* scope = AppScope::find(this);
        // Reached for a failure of either kind of output, so a CSV error carries the printing text
        // too.
        ContextX::snackError(this, error, inLang(scope ? &scope->l() : nullptr, GridTexts::printingFailed));
    }).then([action, table = *table] {
          return action(table);
      }).start();
}

QFuture<void> GridExportButton::_print(const ReportTable& table, bool share)
{
    Settings& settings = ContextX::settings(this);
    const bool rtl = settings.locale() == u"ar";
    // Turned from the maker's unique pointer into a shared one, so that the flow below can hold it
    // after this function returns.
    std::shared_ptr<TablePdf> pdf = _pdfMaker(settings);
    QFuture<void> out = share ? pdf->shareTable(table, rtl) : pdf->printTable(table, rtl);
    // The service lives until its output is done, even when the button goes first, and is let go
    // on this thread.
    // Its failure is the answer's, which `_run` shows.
    Flow(QCoreApplication::instance(), nullptr).then([out, keep = pdf] { return out; }).start();
    return out;
}

QFuture<void> GridExportButton::_saveCsv(const ReportTable& table)
{
    // Shared so that the first step's capture keeps the dialogs after this function has returned.
    auto dialogs = std::make_shared<WidgetTableSaveDialogs>(ContextX::control(this));
    // The wait is the button's: once it is gone nothing is shown (nor waited for: `_run` is the
    // button's too). A failure reaches `_run` through the flow's future, which shows it; a dialog
    // gone without an answer saved nothing.
    return Flow(this, {})
        .then([table, dialogs] { return TableExport::saveCsv(table, dialogs); })
        .then([this](const std::optional<QString>& file) {
            if (!file)
                return;
            const AppScope* scope = AppScope::find(this);
            ContextX::snack(
                this, inLang(scope ? &scope->l() : nullptr, GridTexts::saved) + QStringLiteral(": ") + *file);
        })
        .start();
}

} // namespace tavlo
