#include "tavlo/ui/controls/search_sheet.h"

#include "quv_ui/src/symbols.h"
#include "tavlo/core/text_limits.h"
#include "tavlo/ui/controls/controls_look.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/two_line_delegate.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QStackedWidget>
#include <QTableView>
#include <QTextLayout>
#include <QVBoxLayout>

namespace tavlo {

namespace {

// A result row: its title over its subtitle, both in the list's font; every row has the same
// height.
class SearchRowDelegate : public TwoLineDelegate {
public:
    explicit SearchRowDelegate(QObject* parent)
        : TwoLineDelegate(searchRowLook(), parent)
    {
    }

    static int rowHeight(const QFont& font)
    {
        const int line = lineHeight(font);
        const QMargins m = searchRowLook().margins;
        return m.top() + line + 2 + line + m.bottom();
    }

    // A line as tall as the faces it is drawn in: a Latin line with an Arabic currency symbol
    // ("ل.س") takes the taller Arabic face the font falls back to, which its own metrics leave out.
    static int lineHeight(const QFont& font)
    {
        QTextLayout layout(QStringLiteral("Ag ل.س"), font);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        return std::max(QFontMetrics(font).height(), int(std::ceil(line.height())));
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return { 200, rowHeight(option.font) };
    }

    QFont rowSubtitleFont(const QFont& base) const override { return base; }

protected:
    QColor subtitleColour(const QModelIndex&) const override { return look::sub(); }

private:
    static Look searchRowLook()
    {
        Look look;
        look.margins = QMargins(8, 6, 8, 6);
        look.iconSize = 0;
        look.textIndent = 0;
        look.subtitleRole = SearchRowsModel::subtitleRole;
        look.boldTitle = false;
        return look;
    }
};

// The list of results: one column of fixed-height rows. A table's rows are sections of one fixed
// size, so a new answer of 100,000 rows is laid out without a step per row (a list view walks every
// row), and painting asks only for the rows in view. Keys move as in a list (Home and End go to the
// first and last row); letters typed here go on into the search input, since looking them up
// among the rows would make every row.
class SearchResultView : public QTableView {
public:
    SearchResultView(QLineEdit* input, QWidget* parent)
        : QTableView(parent)
        , _input(input)
    {
        setFrameShape(QFrame::NoFrame);
        setShowGrid(false);
        setWordWrap(false);
        setTabKeyNavigation(false);
        setCornerButtonEnabled(false);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        horizontalHeader()->hide();
        horizontalHeader()->setStretchLastSection(true);
        verticalHeader()->hide();
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        verticalHeader()->setMinimumSectionSize(1);
        fitRowHeight();
    }

    void keyboardSearch(const QString& text) override
    {
        _input->setFocus(Qt::OtherFocusReason);
        _input->insert(text);
    }

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        if (action == MoveHome || action == MoveEnd)
            modifiers |= Qt::ControlModifier;
        return QTableView::moveCursor(action, modifiers);
    }

    void changeEvent(QEvent* event) override
    {
        QTableView::changeEvent(event);
        if (event->type() == QEvent::FontChange)
            fitRowHeight();
    }

private:
    void fitRowHeight() { verticalHeader()->setDefaultSectionSize(SearchRowDelegate::rowHeight(font())); }

    QLineEdit* _input;
};

} // namespace

SearchSheetBody::SearchSheetBody(const L* l, const QString& title, Query query, QWidget* parent)
    : Page(parent)
    , _query(std::move(query))
{
    setObjectName(QStringLiteral("searchBody"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* inputRow = new QHBoxLayout;
    auto* icon = new quv::QuvGlyph(look::glyph(look::Glyph::Search), look::ink(), 20, this);
    _input = new QLineEdit(this);
    _input->setObjectName(QStringLiteral("searchInput"));
    _input->setPlaceholderText(title + QStringLiteral(" - ") + inLang(l, "Search", "بحث"));
    inputRow->addWidget(icon);
    inputRow->addWidget(_input, 1);
    column->addLayout(inputRow);

    _model = new SearchRowsModel(this);
    _stack = new QStackedWidget(this);
    _list = new SearchResultView(_input, this);
    _list->setObjectName(QStringLiteral("searchList"));
    _list->setItemDelegate(new SearchRowDelegate(_list));
    _list->setModel(_model);
    _nothingText = inLang(l, "Nothing found", "لا نتائج");
    _tooLongText
        = inLang(l, "The search is longer than %1 characters: shorten it", "نص البحث أطول من %1 حرفاً: اختصره")
              .arg(textFieldMax);
    _nothing = new QLabel(_nothingText, this);
    _nothing->setObjectName(QStringLiteral("nothingFound"));
    _nothing->setAlignment(Qt::AlignCenter);
    _nothing->setWordWrap(true);
    _stack->addWidget(_list);
    _stack->addWidget(_nothing);
    column->addWidget(_stack, 1);

    _input->installEventFilter(this);
    connect(_input, &QLineEdit::textChanged, this, &SearchSheetBody::setSearchText);
    connect(_list, &QAbstractItemView::clicked, this,
        [this](const QModelIndex& index) { emit chosen(index.row()); });
    connect(_list, &QAbstractItemView::activated, this,
        [this](const QModelIndex& index) { emit chosen(index.row()); });
}

void SearchSheetBody::setSearchText(const QString& text)
{
    if (_input->text() != text) {
        _input->setText(text); // comes back here through textChanged
        return;
    }
    _queryText = text;
    refresh();
}

bool SearchSheetBody::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != _input || event->type() != QEvent::KeyPress)
        return Page::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key != Qt::Key_Down && key != Qt::Key_PageDown) || showsNothingFound() || _model->rowCount() == 0)
        return false;
    _list->setFocus(Qt::TabFocusReason);
    _list->setCurrentIndex(_model->index(0));
    return true;
}

void SearchSheetBody::load()
{
    // No stored text is that long, and the database would refuse so long a pattern: say so instead.
    if (textTooLong(QStringView(_queryText).trimmed())) {
        showNothing();
        _nothing->setText(_tooLongText);
        return;
    }
    fetch(_query(_queryText), [this](const SearchRows& rows) { showAnswer(rows); });
}

void SearchSheetBody::failed(std::exception_ptr error)
{
    showNothing();
    Page::failed(error);
}

void SearchSheetBody::showAnswer(SearchRows rows)
{
    if (rows.count <= 0 || !rows.rowAt) {
        showNothing();
        return;
    }
    _model->setRows(std::move(rows));
    _stack->setCurrentWidget(_list);
}

void SearchSheetBody::showNothing()
{
    _nothing->setText(_nothingText);
    _model->clear();
    _stack->setCurrentWidget(_nothing);
}

bool SearchSheetBody::showsNothingFound() const
{
    return _stack->currentWidget() == _nothing;
}

SearchSheet::SearchSheet(const L* l, const QString& title, Query query, QWidget* parent)
    : QDialog(parent)
    , _body(new SearchSheetBody(l, title, std::move(query), this))
{
    setObjectName(QStringLiteral("searchSheet"));
    setWindowTitle(title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 0);
    column->addWidget(_body);
    connect(_body, &SearchSheetBody::chosen, this, &SearchSheet::choose);
}

void SearchSheet::choose(int index)
{
    if (index < 0 || index >= rowCount())
        return;
    _chosen = rowAt(index);
    accept();
}

void SearchSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    placeAtBottom();
    _body->input()->setFocus();
}

void SearchSheet::placeAtBottom()
{
    QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
    const QRect screenArea = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    const QRect area = window ? window->geometry() : screenArea;
    // Three quarters of the window it rises over, so that a small window keeps its top in view;
    // never taller than three quarters of the screen either.
    const int height = std::min(area.height(), screenArea.height()) * 3 / 4;
    setGeometry(area.x(), area.y() + area.height() - height, area.width(), height);
}

} // namespace tavlo
