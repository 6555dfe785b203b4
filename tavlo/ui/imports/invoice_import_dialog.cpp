/*
 * Lets the user check and correct how a sheet's rows map to invoice fields, then hands the
 * resulting plan back. The constructor detects a title row or guesses the columns, computes the
 * plan and builds the body. From then on each control calls a setter that changes the title flag,
 * the field-to-column map or the add-new flag, and the body is thrown away and built again from
 * that state. A change of titles or columns must recompute the plan before the rebuild, because
 * the counts, warnings, preview and Import button are all read from it.
 */
#include "tavlo/ui/imports/invoice_import_dialog.h"
#include "tavlo/ui/controls/fitting_scroll.h"

#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "quv_ui/src/type.h"
#include "tavlo/core/flow.h"
#include "tavlo/core/format.h"
#include "tavlo/core/short_texts.h"
#include "tavlo/core/ui_texts.h"
#include "tavlo/l10n/invoice_import_texts.h"
#include "tavlo/services/table_export.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/one_line_label.h"
#include "tavlo/ui/controls/widget_table_save_dialogs.h"
#include "tavlo/ui/shell/error_report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlo {

namespace ImpDlgT = InvoiceImportTexts;

namespace {

constexpr int invDialogWidth = 520;
// This limit and the next one cap only what is drawn. The summary counts and the saved list still
// cover the whole plan.
constexpr int invPreviewLines = 6;
constexpr int invListedIssues = 8;
// The warnings' orange, as dark as reading it on the dialog needs.
QColor invOrange()
{
    return quv::C::legible(QColor::fromRgba(0xFFEF6C00));
}

// Ties a field to its caption and to the tail of its combo's object name, so the key "qty" gives
// "invImport.col.qty".
struct InvFieldPick {
    InvField field;
    const UiText* label;
    const char* key;
};

const std::vector<InvFieldPick>& invFieldPicks()
{
    // The order here is the order of the pickers in the grid, filled row by row. With three per
    // row, code, name and qty make the first row.
    static const std::vector<InvFieldPick> picks {
        { InvField::code, &ImpDlgT::fieldCode, "code" },
        { InvField::name, &ImpDlgT::fieldName, "name" },
        { InvField::qty, &ImpDlgT::fieldQty, "qty" },
        { InvField::price, &ImpDlgT::fieldPrice, "price" },
        { InvField::unit, &ImpDlgT::fieldUnit, "unit" },
        { InvField::salePrice, &ImpDlgT::fieldSalePrice, "salePrice" },
    };
    return picks;
}

// The label has no parent yet; the layout it is added to gives it one. The name is optional and is
// set only for labels that need to be found later.
QLabel* invDialogLabel(const QString& text, const quv::QuvTextStyle& style, const QString& name = {})
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    style.applyTo(label);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

HintText* invDialogHint(const L* l, const QString& text, const QString& name,
    const std::optional<quv::QuvTextStyle>& style = std::nullopt)
{
    auto* hint = new HintText(l, text, {}, nullptr, style);
    hint->setObjectName(name);
    return hint;
}

QString invNumber(qsizetype n)
{
    return QString::number(n);
}

} // namespace

QString columnLetter(int column)
{
    // A negative column has no letters, so the result is an empty string.
    if (column < 0)
        return {};
    QString letters;
    // The count is 1-based from here on. It is widened before adding 1, so the largest int does
    // not overflow.
    qint64 n = qint64(column) + 1;
    while (n > 0) {
        // These letters have no zero digit, so 1 is taken off before each division. Column 27
        // starts as n = 28: the remainder 1 gives B and n becomes 1, then the remainder 0 puts A
        // in front and n becomes 0, which makes "AB".
        const qint64 rest = (n - 1) % 26;
        letters.prepend(QChar(char16_t(u'A' + rest)));
        n = (n - 1) / 26;
    }
    return letters;
}

InvoiceImportDialog::InvoiceImportDialog(const ControlContext& ctx, SheetData sheet, db::ItemViews items,
    std::vector<db::Unit> units, int screenWidth, QWidget* parent)
    : QDialog(parent)
    , _ctx(ctx)
    , _l(ctx.l)
    , _sheet(std::move(sheet))
    , _items(std::move(items))
    , _units(std::move(units))
    , _screenWidth(screenWidth)
{
    setObjectName(QStringLiteral("invoiceImportDialog"));
    setWindowTitle(ImpDlgT::title.of(*_l));
    // Rows can differ in length. The widest one decides how many columns the pickers offer, so no
    // cell is out of reach.
    for (const SheetRow& row : _sheet.rows)
        _width = std::max(_width, int(row.cells.size()));
    // A recognised title row wins, as it names the columns itself. Only without one are the
    // columns guessed from the cells and the known items. In that case _titlesAt stays 0, so
    // ticking the box later takes the first row as the titles.
    if (const auto found = InvoiceImport::findTitles(_sheet.rows)) {
        _titles = true;
        _titlesAt = found->second;
        _columns = found->first;
    } else {
        _columns = InvoiceImport::guess(_sheet.rows, _items);
    }
    // The plan has to exist before _rebuild() at the end of the constructor, which draws the body
    // from it.
    _replan();

    auto* column = new QVBoxLayout(this);
    _scroll = new FittingScroll(this);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for the plan and its preview; a short sheet still shows it without scrolling.
    _scroll->setMinimumHeight(440);
    column->addWidget(_scroll, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel = buttons->addButton(ImpDlgT::cancel.of(*_l), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("invImport.cancel"));
    cancel->setFlat(true);
    // Keeps Enter on Import: an auto-default Cancel would become the default button as soon as it
    // had the focus.
    cancel->setAutoDefault(false);
    _import = buttons->addButton(ImpDlgT::import.of(*_l), QDialogButtonBox::AcceptRole);
    _import->setObjectName(QStringLiteral("invImport.import"));
    _import->setDefault(true);
    // The button is already disabled when nothing can be imported. The same condition is asked
    // again here, so accept() depends on canImport() and not on the button's state alone.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (canImport())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    setFixedWidth(invDialogWidth);
    // Comes last because it fills _scroll and enables or disables _import, and both must exist by
    // then.
    _rebuild();
}

QFuture<std::optional<InvImportChoice>> InvoiceImportDialog::open(
    const ControlContext& ctx, SheetData sheet, db::ItemViews items, std::vector<db::Unit> units)
{
    // The host and the language are dereferenced further on, so a context lacking either ends at
    // once with the same empty result as a cancel.
    if (!ctx.shown() || !ctx.host || !ctx.l)
        return QtFuture::makeReadyFuture(std::optional<InvImportChoice>());
    // The width comes from the screen the page is on, then from the primary screen, and is 1024
    // when there is neither. It only decides how many pickers fit in a row.
    QScreen* screen = ctx.screen->screen() ? ctx.screen->screen() : QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
    auto* dialog = new InvoiceImportDialog(
        ctx, std::move(sheet), std::move(items), std::move(units), screenWidth, ctx.screen);
    return runDialog<std::optional<InvImportChoice>>(
        *ctx.host, dialog,
        [dialog](int code) {
            return code == QDialog::Accepted ? std::optional<InvImportChoice>(dialog->choice())
                                             : std::nullopt;
        },
        std::nullopt);
}

int InvoiceImportDialog::ready() const
{
    // With five lines of which two are new items, this gives 5 when new items are added and 3 when
    // they are not.
    if (_addNew)
        return int(_plan.lines.size());
    return int(
        std::count_if(_plan.lines.begin(), _plan.lines.end(), [](const InvLine& l) { return !l.isNew(); }));
}

bool InvoiceImportDialog::canImport() const
{
    // A line can be matched to an item only by code or name, so one of those columns is required.
    // A sheet holding nothing but new items also blocks the import while adding new items is off,
    // since ready() is then 0.
    return (_columns.count(InvField::code) || _columns.count(InvField::name)) && ready() > 0;
}

void InvoiceImportDialog::_replan()
{
    // Must follow each change to the columns or the title row, or the preview and the returned
    // choice would describe the old reading. The index -1 tells the planner that there is no title
    // row.
    _plan = InvoiceImport::plan(_sheet.rows, _columns, _items, _units, _titles ? _titlesAt : -1);
}

void InvoiceImportDialog::_setColumn(InvField field, int column)
{
    if (column < 0) {
        _columns.erase(field);
    } else {
        // After a pick a column serves one field only. If code holds column 0 and the user gives
        // column 0 to name, code loses its column and its picker falls back to "no column".
        // erase() returns the next iterator, so the loop steps forward itself only when nothing
        // was removed.
        for (auto it = _columns.begin(); it != _columns.end();) {
            if (it->first != field && it->second == column)
                it = _columns.erase(it);
            else
                ++it;
        }
        _columns[field] = column;
    }
    _replan();
    _rebuild();
}

void InvoiceImportDialog::_setTitles(bool on)
{
    _titles = on;
    if (on) {
        // The index is checked because _titlesAt is 0 even for a sheet without rows.
        if (_titlesAt >= 0 && _titlesAt < _sheet.rows.size()) {
            const InvColumns named = InvoiceImport::titles(_sheet.rows.at(_titlesAt).cells);
            // A row in which no title is recognised leaves the columns as they were, so ticking
            // the box does not wipe the user's picks. Recognised titles replace them.
            if (!named.empty())
                _columns = named;
        }
    } else {
        // Without titles the columns are guessed afresh, which drops the picks made by hand.
        _columns = InvoiceImport::guess(_sheet.rows, _items);
    }
    _replan();
    _rebuild();
}

void InvoiceImportDialog::_setAddNew(bool on)
{
    // The plan itself does not depend on this flag, so it is not recomputed. The rebuild is still
    // needed for the summary, the icons' tones and the Import button, which follow ready().
    _addNew = on;
    _rebuild();
}

QString InvoiceImportDialog::_columnLabel(int column) const
{
    const QString letters = columnLetter(column);
    // Looks at no more than four rows, starting with the title row when there is one, so the title
    // itself is normally the sample. With titles at index 2, the rows 2 to 5 are tried.
    const int from = _titles ? _titlesAt : 0;
    const int to = std::min<int>(from + 4, int(_sheet.rows.size()));
    for (int r = std::max(0, from); r < to; ++r) {
        const QStringList& cells = _sheet.rows.at(r).cells;
        // A row shorter than the widest one has no cell here, and the next row may still have a
        // sample.
        if (column >= cells.size())
            continue;
        const QString sample = cells.at(column).trimmed();
        if (!sample.isEmpty())
            return letters + QStringLiteral(" · ") + sample;
    }
    return letters;
}

ReportTable InvoiceImportDialog::_skippedTable() const
{
    ReportTable table;
    table.title = ImpDlgT::listTitle.of(*_l);
    table.headers = { ImpDlgT::colRow.of(*_l), ImpDlgT::colBarcode.of(*_l), ImpDlgT::colName.of(*_l),
        ImpDlgT::colReason.of(*_l) };
    table.widths = { 1, 3, 3, 4 };
    table.numeric = { true, false, false, false };
    for (const InvIssue& issue : _plan.issues) {
        const QString reason = invProblemText(*_l, issue.problem);
        // The saved table gives the long form of a reason where there is a non-empty one.
        // Otherwise it gives the same text as the dialog's own list.
        const std::optional<ShortEntry> entry = ShortTexts::of(*_l, reason);
        table.rows.append({ QString::number(issue.row), issue.code, issue.name,
            entry && !entry->longText.isEmpty() ? entry->longText : reason });
    }
    table.csvRows = table.rows;
    return table;
}

void InvoiceImportDialog::_saveList()
{
    // A copy of the context with this dialog as its screen, so the save dialogs are tied to this
    // dialog and not to the page beneath it. The member _ctx stays as it was.
    ControlContext here = _ctx;
    here.screen = this;
    // A failed write goes to the error report.
    Flow(this, [](std::exception_ptr error) { ErrorReport::report(error); })
        .then([this, here] {
            return TableExport::saveCsv(_skippedTable(), std::make_shared<WidgetTableSaveDialogs>(here));
        })
        .start();
}

void InvoiceImportDialog::_rebuild()
{
    // The old body may hold the control whose signal led here: it goes once the event is over.
    if (_body) {
        // QScrollArea::setWidget() deletes the widget it replaces on the spot. Taking the old body
        // out first leaves its deletion to deleteLater().
        QWidget* old = _scroll->takeWidget();
        old->hide();
        old->deleteLater();
    }
    _body = _buildBody();
    _scroll->setWidget(_body);
    // The button sits outside the body and survives the rebuild, so its state has to be brought up
    // to date separately.
    _import->setEnabled(canImport());
}

QWidget* InvoiceImportDialog::_buildBody()
{
    const L& l = *_l;
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    column->addWidget(invDialogHint(_l, UiTexts::invImportFormat.of(l), QStringLiteral("invImport.format")));
    // Only one sheet is read. When the file has others, their names are listed so that the user
    // can notice a wrong choice.
    if (!_sheet.otherSheets.isEmpty()) {
        const QString others
            = _sheet.otherSheets.join(l.isEnglish() ? QStringLiteral(", ") : QStringLiteral("، "));
        column->addWidget(invDialogHint(_l, ImpDlgT::otherSheets.of(l, { _sheet.name, others }),
            QStringLiteral("invImport.otherSheets"), quv::T::reg(invOrange(), 13)));
    }

    // The caption shows the number the row carries in the sheet, which need not be its index plus
    // one. Row 1 is named when the index points at no row.
    const int titleNumber = _sheet.rows.isEmpty() || _titlesAt < 0 || _titlesAt >= _sheet.rows.size()
        ? 1
        : _sheet.rows.at(_titlesAt).number;
    auto* titles = new QCheckBox(ImpDlgT::titleRow.of(l, { invNumber(titleNumber) }));
    titles->setObjectName(QStringLiteral("invImport.titles"));
    // Set before the signal is connected. The other way round, building a ticked box would call
    // _setTitles() and start another rebuild from inside this one.
    titles->setChecked(_titles);
    connect(titles, &QCheckBox::toggled, this, [this](bool on) { _setTitles(on); });
    column->addWidget(titles);

    column->addWidget(_buildPickers());

    // Without a code or name column the counts and the preview would mean nothing, so a message
    // asking for one takes their place.
    if (_columns.count(InvField::code) || _columns.count(InvField::name))
        _addPlan(column);
    else
        column->addWidget(invDialogLabel(ImpDlgT::needColumn.of(l), quv::T::bold(14, quv::C::danger()),
            QStringLiteral("invImport.needColumn")));
    column->addStretch(1);
    return body;
}

QWidget* InvoiceImportDialog::_buildPickers()
{
    const L& l = *_l;
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    // A screen 1024 wide gives 896, cut to 520, and so three pickers per row. One 600 wide gives
    // 472 and two per row. The change comes at a screen width of 608.
    const int available = std::clamp(_screenWidth - 128, 200, invDialogWidth);
    const int perRow = available >= 480 ? 3 : 2;
    // Equal shares of the room the body really has (the dialog's margins and scroll bar take
    // some of its width).
    for (int c = 0; c < perRow; ++c)
        grid->setColumnStretch(c, 1);
    int i = 0;
    for (const InvFieldPick& pick : invFieldPicks()) {
        auto* cell = new QWidget;
        auto* stack = new QVBoxLayout(cell);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(2);
        auto* caption = new QLabel(pick.label->of(l));
        stack->addWidget(caption);
        auto* combo = new QComboBox;
        combo->setObjectName(QStringLiteral("invImport.col.") + QLatin1String(pick.key));
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(4);
        // The entry "no column" carries -1, the value on which _setColumn() removes the field. It
        // takes index 0, so column c stands at index c + 1.
        combo->addItem(ImpDlgT::noColumn.of(l), -1);
        for (int c = 0; c < _width; ++c)
            combo->addItem(_columnLabel(c), c);
        const auto it = _columns.find(pick.field);
        // Shifts by one for the "no column" entry: column 3 is selected as index 4.
        combo->setCurrentIndex(it == _columns.end() ? 0 : it->second + 1);
        caption->setBuddy(combo);
        const InvField field = pick.field;
        // activated is sent only for a choice made by the user, so the setCurrentIndex() above
        // cannot trigger a rebuild. The handler replaces the body that holds this combo, which
        // works because _rebuild() defers the deletion.
        connect(combo, &QComboBox::activated, this,
            [this, combo, field](int index) { _setColumn(field, combo->itemData(index).toInt()); });
        stack->addWidget(combo);
        cell->setMinimumWidth(0);
        // The combo's own width hint is ignored, so a long sample text cannot widen its cell and
        // upset the equal columns.
        combo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // With three per row, the fifth picker (i = 4) lands in row 1, column 1.
        grid->addWidget(cell, i / perRow, i % perRow);
        ++i;
    }
    return box;
}

void InvoiceImportDialog::_addPlan(QVBoxLayout* column)
{
    const L& l = *_l;
    const QColor error = quv::C::danger();
    column->addWidget(invDialogLabel(
        ImpDlgT::summary.of(l,
            { invNumber(_plan.rowsCounted), invNumber(ready()), invNumber(qsizetype(_plan.issues.size())) }),
        quv::T::bold(14), QStringLiteral("invImport.summary")));
    const auto found = std::count_if(
        _plan.lines.begin(), _plan.lines.end(), [](const InvLine& x) { return bool(x.item); });
    column->addWidget(invDialogLabel(ImpDlgT::found.of(l, { invNumber(found) }),
        quv::T::reg(quv::C::ink(), 14), QStringLiteral("invImport.found")));
    if (_plan.byName > 0)
        column->addWidget(invDialogLabel(ImpDlgT::byName.of(l, { invNumber(_plan.byName) }),
            quv::T::reg(quv::C::ink(), 14), QStringLiteral("invImport.byName")));
    // The choice appears only when the plan has new items. The flag keeps its value while hidden,
    // and it is handed back with the plan in either case.
    if (const int newItems = _plan.newItems(); newItems > 0) {
        auto* add = new QCheckBox(ImpDlgT::addNew.of(l, { invNumber(newItems) }));
        add->setObjectName(QStringLiteral("invImport.addNew"));
        add->setChecked(_addNew);
        connect(add, &QCheckBox::toggled, this, [this](bool on) { _setAddNew(on); });
        column->addWidget(add);
        column->addWidget(invDialogLabel((_addNew ? ImpDlgT::addNewOn : ImpDlgT::addNewOff).of(l),
            quv::T::reg(quv::C::muted(), 12.5), QStringLiteral("invImport.addNewNote")));
    }
    const auto orange = quv::T::reg(invOrange(), 13);
    // Each warning below is shown only when it applies, so a sheet without such problems leads
    // straight to the preview.
    if (const auto n = _plan.ambiguousLines().size(); n > 0)
        column->addWidget(invDialogHint(_l, UiTexts::invImportAmbiguous.of(l, { invNumber(qsizetype(n)) }),
            QStringLiteral("invImport.ambiguous"), orange));
    if (_plan.qtyMissing())
        column->addWidget(invDialogHint(_l, UiTexts::invImportNoQty.of(l), QStringLiteral("invImport.noQty"),
            quv::T::bold(13, invOrange())));
    if (const int n = _plan.priceMissing(); n > 0)
        column->addWidget(invDialogHint(
            _l, ImpDlgT::unpriced.of(l, { invNumber(n) }), QStringLiteral("invImport.unpriced"), orange));
    if (const int n = _plan.unitUnknown(); n > 0)
        column->addWidget(invDialogHint(_l, ImpDlgT::unknownUnits.of(l, { invNumber(n) }),
            QStringLiteral("invImport.unknownUnits"), orange));
    if (const int n = _plan.merged(); n > 0)
        column->addWidget(invDialogLabel(ImpDlgT::repeated.of(l, { invNumber(n) }),
            quv::T::reg(quv::C::ink(), 13), QStringLiteral("invImport.merged")));

    auto* preview = new QWidget;
    preview->setObjectName(QStringLiteral("invImport.preview"));
    auto* rows = new QVBoxLayout(preview);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    // A plan of four lines shows all four. One of ten shows six, followed by the "more" line.
    const size_t shown = std::min<size_t>(invPreviewLines, _plan.lines.size());
    for (size_t i = 0; i < shown; ++i) {
        const InvLine& line = _plan.lines[i];
        auto* row = new QWidget;
        auto* across = new QHBoxLayout(row);
        across->setContentsMargins(0, 0, 0, 0);
        across->setSpacing(6);
        // One glyph each for a line with a known item, a line that is ambiguous, and any other.
        // The order matters: a matched item is tested first.
        const char32_t glyph = line.item ? 0xE86C : line.ambiguous() ? 0xE887 : 0xE147;
        // Lines that will be left out, because they are new and adding is off, are drawn muted
        // with a disabled icon. They stay visible so that the user sees what is skipped.
        const QColor tone = line.isNew() && !_addNew ? quv::C::muted() : quv::C::accent();
        auto* icon = new QLabel;
        icon->setPixmap(quv::QuvSymbols::pixmap(glyph, tone, 16, devicePixelRatioF()));
        icon->setObjectName(QStringLiteral("invImport.icon"));
        icon->setProperty("glyph", uint(glyph));
        icon->setEnabled(!(line.isNew() && !_addNew));
        across->addWidget(icon);
        // The name of the matched item comes before the sheet's own text, so a wrong match can be
        // spotted. Without an item the name from the sheet is used, and the code when that is
        // empty.
        const QString label = line.item ? line.item->mat.aNa : !line.name.isEmpty() ? line.name : line.code;
        auto* name = new OneLineLabel(label);
        across->addWidget(name, 1);
        QString amount = Fmt::qty(line.qty);
        if (!line.unitName.isEmpty())
            amount += u' ' + line.unitName;
        // A missing price is drawn as "…", which keeps it apart from a price of zero.
        amount += QStringLiteral(" × ") + (line.price ? Fmt::money(*line.price) : QStringLiteral("…"));
        across->addWidget(invDialogLabel(amount, quv::T::bold(13)));
        rows->addWidget(row);
    }
    if (_plan.lines.size() > size_t(invPreviewLines))
        rows->addWidget(invDialogLabel(ImpDlgT::more.of(l), quv::T::reg(quv::C::muted(), 13)));
    column->addWidget(preview);

    if (!_plan.issues.empty()) {
        auto* head = new QWidget;
        auto* across = new QHBoxLayout(head);
        across->setContentsMargins(0, 0, 0, 0);
        across->addWidget(invDialogLabel(ImpDlgT::skippedRows.of(l), quv::T::bold(14, error)), 1);
        auto* save = new QToolButton;
        save->setObjectName(QStringLiteral("invImport.saveList"));
        save->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        save->setAutoRaise(true);
        save->setIcon(quv::QuvSymbols::icon(0xF090, quv::C::accent()));
        save->setIconSize(QSize(18, 18));
        save->setText(ImpDlgT::saveList.of(l));
        connect(save, &QToolButton::clicked, this, [this] { _saveList(); });
        across->addWidget(save);
        column->addWidget(head);
        auto* issues = new QWidget;
        issues->setObjectName(QStringLiteral("invImport.issues"));
        auto* list = new QVBoxLayout(issues);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(2);
        // With eleven skipped rows, eight are listed and the "more" line follows. The save button
        // above writes all eleven.
        const size_t listed = std::min<size_t>(invListedIssues, _plan.issues.size());
        for (size_t i = 0; i < listed; ++i) {
            // A row is named by its code, or by its name when it has no code. The number is the
            // row's number as the issue carries it.
            const InvIssue& issue = _plan.issues[i];
            list->addWidget(
                invDialogLabel(ImpDlgT::issueLine.of(l,
                                   { invNumber(issue.row), issue.code.isEmpty() ? issue.name : issue.code,
                                       invProblemText(l, issue.problem) }),
                    quv::T::reg(error, 13)));
        }
        if (_plan.issues.size() > size_t(invListedIssues))
            list->addWidget(invDialogLabel(ImpDlgT::more.of(l), quv::T::reg(error, 13)));
        column->addWidget(issues);
    }
    column->addWidget(invDialogHint(_l, ImpDlgT::addedHint.of(l), QStringLiteral("invImport.addedHint")));
}

} // namespace tavlo
