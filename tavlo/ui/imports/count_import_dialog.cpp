/*
 * Shows what a count import would do and lets the user choose how repeated quantities combine. The
 * constructor builds the whole page once from the sheet, the plan and the quantities already held;
 * afterwards only the parts that depend on the merge change. A click on a segment goes through
 * choose, which stores the merge and has _redraw bring the segments, hints and preview sums into
 * line. ask runs the dialog and turns its closing code into the chosen merge or none. No count is
 * written here; the one thing that can be saved is the list of skipped rows.
 */
#include "tavlo/ui/imports/count_import_dialog.h"
#include "tavlo/ui/controls/fitting_scroll.h"

#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/flow.h"
#include "tavlo/core/format.h"
#include "tavlo/core/ltr_text.h"
#include "tavlo/core/short_texts.h"
#include "tavlo/core/ui_texts.h"
#include "tavlo/l10n/count_texts.h"
#include "tavlo/services/table_export.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/import_dialog_parts.h"
#include "tavlo/ui/controls/widget_table_save_dialogs.h"
#include "tavlo/ui/shell/error_report.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavlo {

namespace {

constexpr int countDialogWidth = 460;
constexpr int countDialogPreviewMax = 6;
constexpr int countDialogIssuesMax = 8;
constexpr char32_t countDialogSaveGlyph = 0xF090;

QLabel* countDialogLabel(const QString& key, const QString& text, QVBoxLayout* column, bool bold = false,
    const std::optional<QColor>& colour = std::nullopt)
{
    auto* label = new QLabel(text);
    label->setObjectName(key);
    label->setWordWrap(true);
    // Some of these texts carry sheet names and codes read from the file. QLabel's automatic
    // format would treat anything that looks like markup as rich text.
    label->setTextFormat(Qt::PlainText);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    if (colour)
        label->setStyleSheet(QStringLiteral("color: %1;").arg(colour->name()));
    column->addWidget(label);
    return label;
}

} // namespace

// The body reads _sheet, _plan and _existing, never the parameters behind them, which have been
// moved from by then. The texts object is kept by reference and must outlive the dialog, while the
// note is needed only during construction and is not stored.
CountImportDialog::CountImportDialog(const L& l, SheetData sheet, CountImportPlan plan,
    std::map<qint64, double> existing, QString note, std::shared_ptr<TableSaveDialogs> saveDialogs,
    QWidget* parent)
    : QDialog(parent)
    , _l(l)
    , _sheet(std::move(sheet))
    , _plan(std::move(plan))
    , _existing(std::move(existing))
    , _saveDialogs(std::move(saveDialogs))
{
    setObjectName(QStringLiteral("countImportDialog"));
    // Set on the dialog itself so that the direction follows the language of the texts passed in,
    // whatever the parent uses.
    setLayoutDirection(l.isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
    setFixedWidth(countDialogWidth);
    auto* outer = new QVBoxLayout(this);
    auto* scroll = new FittingScroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(body);
    // Only the body scrolls. The buttons at the end are given the outer layout, so a long preview
    // does not push them out of view.
    outer->addWidget(scroll, 1);

    column->addWidget(
        new HintText(&l, UiTexts::countImportFormat.of(l), QStringLiteral("countImportFormat")));
    if (!_sheet.otherSheets.isEmpty()) {
        countDialogLabel(QStringLiteral("countImport.otherSheets"),
            CountTexts::otherSheets.of(l, { _sheet.name, _sheet.otherSheets.join(QStringLiteral("، ")) }),
            column, false, quv::C::amber());
    }
    countDialogLabel(QStringLiteral("countImport.summary"),
        CountTexts::importSummary.of(l,
            { QString::number(_plan.counted), QString::number(_plan.lines.size()),
                QString::number(_plan.issues.size()) }),
        column, true);

    auto* choice = new QWidget;
    auto* segments = new QHBoxLayout(choice);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    _sum = importDialogButton(
        QStringLiteral("countImport.sum"), CountTexts::mergeSum.of(l), QStringLiteral("segment"));
    _last = importDialogButton(
        QStringLiteral("countImport.last"), CountTexts::mergeLast.of(l), QStringLiteral("segment"));
    for (QPushButton* segment : { _sum, _last }) {
        segment->setCheckable(true);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        segments->addWidget(segment);
    }
    auto* group = new QButtonGroup(choice);
    // Exclusive, so a click on the segment already chosen cannot leave both of them off.
    group->setExclusive(true);
    group->addButton(_sum);
    group->addButton(_last);
    connect(_sum, &QPushButton::clicked, this, [this] { choose(CountMerge::sum); });
    connect(_last, &QPushButton::clicked, this, [this] { choose(CountMerge::last); });
    column->addWidget(choice);
    _sumHint = new HintText(&l, UiTexts::countMergeSumHint.of(l), QStringLiteral("countMergeSumHint"));
    _lastHint = new HintText(&l, UiTexts::countMergeLastHint.of(l), QStringLiteral("countMergeLastHint"));
    column->addWidget(_sumHint);
    column->addWidget(_lastHint);

    // Counts plan lines whose item the edited count already holds; the map has one entry per id,
    // so a line adds 0 or 1. The notice below appears if either number is above zero and names
    // both.
    int inCount = 0;
    for (const CountImportLine& line : _plan.lines)
        inCount += _existing.count(line.item.mat.mid) ? 1 : 0;
    if (_plan.repeated() > 0 || inCount > 0) {
        countDialogLabel(QStringLiteral("countImport.repeated"),
            UiTexts::countImportRepeated.of(
                l, { QString::number(_plan.repeated()), QString::number(inCount) }),
            column, true);
    }

    // Lines that something happens to first, then the plain ones, each in plan order.
    std::vector<size_t> order;
    for (size_t i = 0; i < _plan.lines.size(); ++i) {
        if (_plan.lines[i].values.size() > 1 || _existing.count(_plan.lines[i].item.mat.mid))
            order.push_back(i);
    }
    for (size_t i = 0; i < _plan.lines.size(); ++i) {
        if (!(_plan.lines[i].values.size() > 1 || _existing.count(_plan.lines[i].item.mat.mid)))
            order.push_back(i);
    }
    for (size_t k = 0; k < order.size() && k < size_t(countDialogPreviewMax); ++k) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("countImport.previewRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* name = new QLabel;
        name->setObjectName(QStringLiteral("countImport.previewName"));
        name->setTextFormat(Qt::PlainText);
        // With the Ignored policy the row may make the name narrower than its text asks for, so a
        // long one cannot push the sum out of the fixed width.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        const QString aNa = _plan.lines[order[k]].item.mat.aNa;
        name->setToolTip(aNa);
        // Multiplying first matters in whole numbers: 460 * 6 / 10 is 276 pixels, while 6 / 10 on
        // its own would be 0. The tooltip keeps the full name.
        name->setText(name->fontMetrics().elidedText(aNa, Qt::ElideRight, countDialogWidth * 6 / 10));
        auto* merge = new QLabel;
        merge->setObjectName(QStringLiteral("countImport.previewMerge"));
        merge->setTextFormat(Qt::PlainText);
        QFont bold = merge->font();
        bold.setBold(true);
        merge->setFont(bold);
        line->addWidget(name, 1);
        line->addWidget(merge);
        column->addWidget(row);
        // Stores the index into the plan, not the row's position, because the rows were reordered
        // above. The label is still empty here and gets its text from _redraw.
        _preview.append({ order[k], merge });
    }
    // Six lines fit without this note; the seventh brings it up.
    if (_plan.lines.size() > size_t(countDialogPreviewMax))
        countDialogLabel(QStringLiteral("countImport.moreLines"), CountTexts::more.of(l), column);

    if (!_plan.issues.empty()) {
        auto* heading = new QWidget;
        auto* headingRow = new QHBoxLayout(heading);
        headingRow->setContentsMargins(0, 0, 0, 0);
        auto* title = new QLabel(CountTexts::skippedRows.of(l));
        title->setObjectName(QStringLiteral("countImport.skippedTitle"));
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        title->setStyleSheet(QStringLiteral("color: %1;").arg(quv::C::danger().name()));
        auto* save = importDialogButton(
            QStringLiteral("countImport.saveList"), CountTexts::saveList.of(l), QStringLiteral("text"));
        save->setIcon(quv::QuvSymbols::icon(countDialogSaveGlyph, quv::C::accent()));
        save->setIconSize(QSize(18, 18));
        connect(save, &QPushButton::clicked, this, &CountImportDialog::_saveList);
        headingRow->addWidget(title, 1);
        headingRow->addWidget(save);
        column->addWidget(heading);
        // Only the first eight problems are listed on screen, while the saved list is built from
        // the whole plan.
        for (size_t i = 0; i < _plan.issues.size() && i < size_t(countDialogIssuesMax); ++i) {
            const CountIssue& issue = _plan.issues[i];
            countDialogLabel(QStringLiteral("countImport.issue"),
                CountTexts::issueLine.of(
                    l, { QString::number(issue.row), issue.code, countProblemText(l, issue.problem) }),
                column, false, quv::C::danger());
        }
        if (_plan.issues.size() > size_t(countDialogIssuesMax))
            countDialogLabel(QStringLiteral("countImport.moreIssues"), CountTexts::more.of(l), column, false,
                quv::C::danger());
    }
    if (!note.isEmpty())
        countDialogLabel(QStringLiteral("countImport.note"), note, column, true, quv::C::amber());
    column->addWidget(
        new HintText(&l, UiTexts::countImportPlaces.of(l), QStringLiteral("countImportPlaces")));
    column->addWidget(
        new HintText(&l, UiTexts::countImportDraftNote.of(l), QStringLiteral("countImportDraftNote")));
    column->addStretch(1);

    _import = addCancelImportButtons(this, outer, CountTexts::cancel.of(l), CountTexts::import.of(l));
    _import->setEnabled(!_plan.lines.empty());
    connect(_import, &QPushButton::clicked, this, [this] {
        if (!_plan.lines.empty())
            accept();
    });
    // Must come last: it touches both segments, both hints and the preview labels, and until it
    // runs both hints count as visible and the sums are blank.
    _redraw();
}

QFuture<std::optional<CountMerge>> CountImportDialog::ask(const ControlContext& ctx, SheetData sheet,
    CountImportPlan plan, std::map<qint64, double> existing, QString note)
{
    if (!ctx.shown() || !ctx.host || !ctx.l)
        return QtFuture::makeReadyFuture(std::optional<CountMerge>());
    auto* dialog = new CountImportDialog(*ctx.l, std::move(sheet), std::move(plan), std::move(existing),
        std::move(note), std::make_shared<WidgetTableSaveDialogs>(ctx), ctx.screen);
    return runDialog<std::optional<CountMerge>>(
        *ctx.host, dialog,
        [dialog](int code) {
            // The merge counts only when Import closed the dialog. It always has a value, so
            // without this check a cancelled dialog would look like a choice of the default sum.
            return code == QDialog::Accepted ? std::optional<CountMerge>(dialog->merge()) : std::nullopt;
        },
        std::nullopt);
}

// Under last, only the final value is a part and the existing quantity is left out, so there is
// never a sum to write. Under sum, an existing 5 with values 2 and 3 gives three parts, written as
// 5 + 2 + 3 and then the result.
QString CountImportDialog::mergeText(
    const CountImportLine& line, std::optional<double> existing, CountMerge merge)
{
    QStringList parts;
    if (merge == CountMerge::last) {
        if (!line.values.isEmpty())
            parts.append(Fmt::qty(line.values.last()));
    } else {
        if (existing)
            parts.append(Fmt::qty(*existing));
        for (double value : line.values)
            parts.append(Fmt::qty(value));
    }
    // The result comes from the line itself and is not added up from the parts, so the text shows
    // the figure the plan works out.
    const QString result = Fmt::qty(line.result(existing, merge));
    if (parts.size() <= 1)
        return result;
    return parts.join(QStringLiteral(" + ")) + QStringLiteral(" = ") + result;
}

ReportTable CountImportDialog::skippedTable(const L& l, const CountImportPlan& plan)
{
    ReportTable table;
    table.title = CountTexts::skippedTitle.of(l);
    // Headers, widths, numeric flags and the cells of a row are matched by position, four of each.
    // A column added or moved in one has to be changed in all.
    table.headers = { CountTexts::colRow.of(l), CountTexts::colBarcode.of(l), CountTexts::colQuantity.of(l),
        CountTexts::colReason.of(l) };
    table.widths = { 1, 3, 1, 4 };
    table.numeric = { true, false, true, false };
    for (const CountIssue& issue : plan.issues) {
        const QString reason = ShortTexts::longOf(l, countProblemText(l, issue.problem));
        table.rows.append({ QString::number(issue.row), issue.code, issue.quantityText, reason });
    }
    // Copied after the loop, when the rows are complete; any earlier and the CSV rows would lack
    // some.
    table.csvRows = table.rows;
    return table;
}

void CountImportDialog::choose(CountMerge merge)
{
    _merge = merge;
    _redraw();
}

// Works the texts out afresh from the current merge, without the direction wrapping that _redraw
// puts around the label texts.
QStringList CountImportDialog::previewTexts() const
{
    QStringList texts;
    for (const auto& [index, label] : _preview)
        texts.append(mergeText(_plan.lines[index], _existingOf(_plan.lines[index]), _merge));
    return texts;
}

void CountImportDialog::_saveList()
{
    // The dialog stays open and says nothing afterwards; a failed write goes to the error report.
    Flow(QCoreApplication::instance(), [](std::exception_ptr error) {
        ErrorReport::report(error);
    }).then([this] {
          return TableExport::saveCsv(skippedTable(_l, _plan), _saveDialogs);
      }).start();
}

void CountImportDialog::_redraw()
{
    // Qt refuses to uncheck the checked button of an exclusive group. When choose(last) is called
    // from code, the first call therefore does nothing, and the second checks _last, which
    // releases _sum. setChecked does not emit clicked, so this cannot loop back into choose.
    _sum->setChecked(_merge == CountMerge::sum);
    _last->setChecked(_merge == CountMerge::last);
    _sumHint->setVisible(_merge == CountMerge::sum);
    _lastHint->setVisible(_merge == CountMerge::last);
    // Plus and equals signs have no strong direction, and a right-to-left paragraph could show the
    // terms in reverse order, hence the isolation.
    for (const auto& [index, label] : _preview)
        label->setText(ltrIsolate(mergeText(_plan.lines[index], _existingOf(_plan.lines[index]), _merge)));
}

// Absent and zero are different answers: an item held with quantity 0 returns 0 and appears as a
// term of the sum, while an item not held returns none and adds no term.
std::optional<double> CountImportDialog::_existingOf(const CountImportLine& line) const
{
    const auto found = _existing.find(line.item.mat.mid);
    if (found == _existing.end())
        return std::nullopt;
    return found->second;
}

} // namespace tavlo
