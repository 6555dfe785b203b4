#include "tavlo/ui/controls/search_sheet.h"

#include "quv_ui/src/symbols.h"
#include "tavlo/ui/controls/controls_look.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/two_line_delegate.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tavlo {

namespace {

// A result row: its title over its subtitle, both in the list's font; every row has the same
// height, so that the view lays out 100,000 rows without measuring each.
class SearchRowDelegate : public TwoLineDelegate {
public:
    explicit SearchRowDelegate(QObject* parent)
        : TwoLineDelegate(searchRowLook(), parent)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        const QFontMetrics metrics(option.font);
        const QMargins m = look().margins;
        return { 200, m.top() + metrics.height() + 2 + metrics.height() + m.bottom() };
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
    _list = new QListView(this);
    _list->setObjectName(QStringLiteral("searchList"));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setUniformItemSizes(true);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _list->setItemDelegate(new SearchRowDelegate(_list));
    _list->setModel(_model);
    _nothing = new QLabel(inLang(l, "Nothing found", "لا نتائج"), this);
    _nothing->setObjectName(QStringLiteral("nothingFound"));
    _nothing->setAlignment(Qt::AlignCenter);
    _stack->addWidget(_list);
    _stack->addWidget(_nothing);
    column->addWidget(_stack, 1);

    connect(_input, &QLineEdit::textChanged, this, &SearchSheetBody::setSearchText);
    connect(_list, &QListView::clicked, this, [this](const QModelIndex& index) { emit chosen(index.row()); });
    connect(
        _list, &QListView::activated, this, [this](const QModelIndex& index) { emit chosen(index.row()); });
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

void SearchSheetBody::load()
{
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
