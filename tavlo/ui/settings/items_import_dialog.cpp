/*
 * Builds the preview of a planned items import, once, from a plan that stays unchanged while the
 * dialog lives. The constructor lays out the counts, the ignored columns, the rows with errors and
 * the rows to import, then the buttons; ask wraps it into a yes or no answer. Line texts are kept
 * twice: plain in the string lists, and with direction marks in the labels. Saving the rows with
 * errors runs beside the dialog and does not end it. Calling prepareFonts beforehand is optional
 * and only moves font loading earlier.
 */
#include "tavlo/ui/settings/items_import_dialog.h"

#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "quv_ui/src/type.h"
#include "tavlo/core/flow.h"
#include "tavlo/core/format.h"
#include "tavlo/core/ltr_text.h"
#include "tavlo/l10n/data_exchange_texts.h"
#include "tavlo/services/table_export.h"
#include "tavlo/ui/controls/import_dialog_parts.h"
#include "tavlo/ui/controls/widget_table_save_dialogs.h"
#include "tavlo/ui/shell/error_report.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {

constexpr int itemsDialogWidth = 480;
constexpr char32_t itemsDialogSaveGlyph = 0xF090; // download

QLabel* itemsDialogLabel(const QString& key, const QString& text, QVBoxLayout* column)
{
    auto* label = new QLabel(text);
    label->setObjectName(key);
    label->setWordWrap(true);
    // Names and column titles come from the user's file; as plain text, a name such as
    // "<b>Tea</b>" is shown literally instead of being formatted.
    label->setTextFormat(Qt::PlainText);
    column->addWidget(label);
    return label;
}

// `font` at 12 logical pixels.
QFont itemsDialogSmallFont(QFont font)
{
    font.setPointSizeF(quv::pointsFromPixels(12));
    return font;
}

// A line at 12 logical pixels.
void itemsDialogSmall(QLabel* label, const std::optional<QColor>& colour = std::nullopt)
{
    label->setFont(itemsDialogSmallFont(label->font()));
    if (colour)
        label->setStyleSheet(QStringLiteral("color: %1;").arg(colour->name()));
}

} // namespace

// The texts are held by reference, so `l` must outlive the dialog. The plan is shared, which keeps
// it alive for a later save of the rows with errors.
ItemsImportDialog::ItemsImportDialog(const L& l, std::shared_ptr<const ImportPlan> plan,
    std::shared_ptr<TableSaveDialogs> saveDialogs, QWidget* parent)
    : QDialog(parent)
    , _l(l)
    , _plan(std::move(plan))
    , _saveDialogs(std::move(saveDialogs))
{
    setObjectName(QStringLiteral("itemsImportDialog"));
    setLayoutDirection(l.isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
    setWindowTitle(DataExchangeTexts::previewTitle.of(l));
    setFixedWidth(itemsDialogWidth);
    const ImportPlan& p = *_plan;
    // Each line in the dialog's direction, whatever script it starts with.
    const QChar mark = l.isEnglish() ? QChar(0x200E) : QChar(0x200F);
    auto* outer = new QVBoxLayout(this);
    QVBoxLayout* column = addImportScrollColumn(outer, QStringLiteral("itemsImport.scroll"), 2);

    _counts = itemsDialogLabel(QStringLiteral("itemsImport.counts"),
        DataExchangeTexts::previewCounts.of(l,
            { QString::number(p.adds.size()), QString::number(p.updates.size()),
                QString::number(p.bad.size()) }),
        column);
    QFont bold = _counts->font();
    bold.setBold(true);
    _counts->setFont(bold);

    if (!p.unknownHeaders.isEmpty()) {
        column->addSpacing(6);
        _ignored = itemsDialogLabel(QStringLiteral("itemsImport.ignored"),
            DataExchangeTexts::ignoredColumns.of(l) + p.unknownHeaders.join(QStringLiteral(", ")), column);
    }

    if (!p.bad.empty()) {
        column->addSpacing(6);
        // With 8 bad rows there are 8 lines; with 10 there are the first 8 and a closing "more"
        // line, 9 in all.
        for (size_t i = 0; i < p.bad.size() && i < size_t(badShown); ++i)
            _badLines << DataExchangeTexts::badLine.of(
                l, { QString::number(p.bad[i].row), p.bad[i].problem });
        if (p.bad.size() > size_t(badShown))
            _badLines << DataExchangeTexts::more.of(l);
        // The mark goes on the label only, so badLines() gives the text without it.
        for (const QString& line : _badLines)
            itemsDialogSmall(
                itemsDialogLabel(QStringLiteral("itemsImport.bad"), mark + line, column), quv::C::danger());
        // Made only when there are rows with errors; otherwise saveButton() stays null.
        auto* save = importDialogButton(QStringLiteral("itemsImport.saveBad"),
            DataExchangeTexts::saveBadRows.of(l), QStringLiteral("text"));
        save->setIcon(quv::QuvSymbols::icon(itemsDialogSaveGlyph, quv::C::accent()));
        save->setIconSize(QSize(18, 18));
        connect(save, &QPushButton::clicked, this, &ItemsImportDialog::_saveBad);
        column->addWidget(save, 0, Qt::AlignLeading);
        _save = save;
    }

    column->addSpacing(10);
    const size_t importable = p.adds.size() + p.updates.size();
    // One index runs over the adds and then the updates. With 4 adds and 5 updates, 0 to 3 read
    // the adds, 4 and 5 read updates 0 and 1, and a "more" line follows because 9 is above 6.
    for (size_t i = 0; i < importable && i < size_t(rowsShown); ++i)
        _rowLines << rowLine(i < p.adds.size() ? p.adds[i] : p.updates[i - p.adds.size()]);
    if (importable > size_t(rowsShown))
        _rowLines << DataExchangeTexts::more.of(l);
    // A second pass over the same rows, because the labels need the name isolated while _rowLines
    // keeps it plain.
    for (size_t i = 0; i < importable && i < size_t(rowsShown); ++i) {
        const ImportRow& row = i < p.adds.size() ? p.adds[i] : p.updates[i - p.adds.size()];
        itemsDialogSmall(
            itemsDialogLabel(QStringLiteral("itemsImport.row"), mark + rowLine(row, true), column));
    }
    if (importable > size_t(rowsShown))
        itemsDialogSmall(itemsDialogLabel(
            QStringLiteral("itemsImport.row"), mark + DataExchangeTexts::more.of(l), column));

    _import = addCancelImportButtons(
        this, outer, DataExchangeTexts::cancel.of(l), DataExchangeTexts::import.of(l));
    _import->setEnabled(importable > 0);
    // The count is copied into the handler and checked again, so the dialog cannot be accepted
    // through this button when nothing is importable.
    connect(_import, &QPushButton::clicked, this, [this, importable] {
        if (importable > 0)
            accept();
    });
}

QFuture<bool> ItemsImportDialog::ask(const ControlContext& ctx, std::shared_ptr<const ImportPlan> plan,
    std::shared_ptr<TableSaveDialogs> saveDialogs)
{
    // Checked before anything is built, since the dialog dereferences the texts and runs on the
    // host. The answer is then the same as for a cancel.
    if (!ctx.shown() || !ctx.host || !ctx.l)
        return QtFuture::makeReadyFuture(false);
    // No dialogs given means the real ones, made for the same screen.
    if (!saveDialogs)
        saveDialogs = std::make_shared<WidgetTableSaveDialogs>(ctx);
    auto* dialog = new ItemsImportDialog(*ctx.l, std::move(plan), std::move(saveDialogs), ctx.screen);
    // Its lines are laid out in this turn and shown in the next: both in one turn held the screen
    // past a frame on a loaded machine.
    return runDialogInTurns<bool>(
        *ctx.host, dialog, [](int code) { return code == QDialog::Accepted; }, false);
}

void ItemsImportDialog::prepareFonts(const L& l, const QFont& font)
{
    // The marks, signs and digits of the lines beside the language's own letters: each may take
    // a fallback font of its own.
    const QString sample = QChar(0x200F) + QStringLiteral("↻ + ") + QChar(0x2068)
        + DataExchangeTexts::more.of(l) + QChar(0x2069) + QStringLiteral("  0123456789.,") + QChar(0x200E);
    // The width is thrown away: measuring makes Qt shape the sample, and shaping loads the fonts.
    // The small font serves the row lines and the bold one below serves the counts line.
    QFontMetricsF(itemsDialogSmallFont(font)).horizontalAdvance(sample);
    QFont bold = font;
    bold.setBold(true);
    // Three arguments, as in the real counts line, so the sample is filled in the same way.
    QFontMetricsF(bold).horizontalAdvance(DataExchangeTexts::previewCounts.of(
        l, { QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0") }));
}

QString ItemsImportDialog::rowLine(const ImportRow& row, bool isolated)
{
    // The row's own name wins, so an update that renames an item shows the new name.
    QString name = row.name;
    if (name.isEmpty() && row.existing)
        name = row.existing->name;
    // First strong isolate and its closing mark: a Latin name in an Arabic line then cannot pull
    // the sign or the price out of place.
    if (isolated)
        name = QChar(0x2068) + name + QChar(0x2069);
    QString line = (row.existing ? QStringLiteral("↻") : QStringLiteral("+")) + QLatin1Char(' ') + name;
    // Tests whether a price is there, not its amount, so a price of zero is still shown. A new
    // item "Tea" without one gives "+ Tea".
    if (row.sale)
        line += QStringLiteral("  ") + ltrIsolate(Fmt::money(*row.sale));
    return line;
}

ReportTable ItemsImportDialog::badTable(const L& l, const ImportPlan& plan)
{
    ReportTable table;
    table.title = DataExchangeTexts::badRowsTitle.of(l);
    // Headers, widths, numeric flags and the cells of each row go by position, so a new column has
    // to be added at the same place in all four.
    table.headers = { DataExchangeTexts::colLine.of(l), DataExchangeTexts::colCode.of(l),
        DataExchangeTexts::colName.of(l), DataExchangeTexts::colProblem.of(l) };
    table.widths = { 1, 3, 4, 3 };
    table.numeric = { true, false, false, false };
    for (const ImportRow& row : plan.bad)
        table.rows.append({ QString::number(row.row), row.code, row.name, row.problem });
    // The CSV file gets the same cells as the table, so this copy has to come after the rows are
    // filled.
    table.csvRows = table.rows;
    return table;
}

void ItemsImportDialog::_saveBad()
{
    // The dialog stays open and says nothing afterwards; a failed write goes to the error report.
    QFuture<std::optional<QString>> saved = TableExport::saveCsv(badTable(_l, *_plan), _saveDialogs);
    // Bound to the application object rather than the dialog, because the user may close the
    // dialog before the save has finished.
    Flow(QCoreApplication::instance(), [](std::exception_ptr error) {
        ErrorReport::report(error);
    }).then([saved] {
          return saved;
      }).start();
}

} // namespace tavlo
