#include "tavlo/ui/controls/search_sheet.h"

#include "quv_ui/src/symbols.h"
#include "tavlo/ui/controls/controls_look.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/ui_host.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tavlo {

SearchSheet::SearchSheet(const L* l, const QString& title, Query query, QWidget* parent)
    : QDialog(parent)
    , _query(std::move(query))
{
    setObjectName(QStringLiteral("searchSheet"));
    setWindowTitle(title);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 0);
    column->setSpacing(8);

    auto* inputRow = new QHBoxLayout;
    auto* icon = new quv::QuvGlyph(look::glyph(look::Glyph::Search), look::ink(), 20, this);
    _input = new QLineEdit(this);
    _input->setObjectName(QStringLiteral("searchInput"));
    _input->setPlaceholderText(title + QStringLiteral(" - ") + inLang(l, "Search", "بحث"));
    inputRow->addWidget(icon);
    inputRow->addWidget(_input, 1);
    column->addLayout(inputRow);

    _stack = new QStackedWidget(this);
    _list = new QListWidget(this);
    _list->setObjectName(QStringLiteral("searchList"));
    _list->setFrameShape(QFrame::NoFrame);
    _nothing = new QLabel(inLang(l, "Nothing found", "لا نتائج"), this);
    _nothing->setObjectName(QStringLiteral("nothingFound"));
    _nothing->setAlignment(Qt::AlignCenter);
    _stack->addWidget(_list);
    _stack->addWidget(_nothing);
    column->addWidget(_stack, 1);

    connect(_input, &QLineEdit::textChanged, this, &SearchSheet::setSearchText);
    connect(
        _list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choose(_list->row(item)); });
    connect(_list, &QListWidget::itemActivated, this,
        [this](QListWidgetItem* item) { choose(_list->row(item)); });

    runQuery(QString());
}

void SearchSheet::setSearchText(const QString& text)
{
    if (_input->text() != text) {
        _input->setText(text); // comes back here through textChanged
        return;
    }
    _queryText = text;
    runQuery(text);
}

void SearchSheet::runQuery(const QString& text)
{
    const quint64 serial = ++_serial;
    QFuture<QList<SearchRow>> answer;
    try {
        answer = _query(text);
    } catch (...) {
        showNothing();
        return;
    }
    whenFinished(answer, this, [this, serial](QFuture<QList<SearchRow>> done) {
        if (serial != _serial)
            return; // a newer query was started meanwhile
        try {
            showAnswer(done.isCanceled() || done.resultCount() == 0 ? QList<SearchRow>() : done.result());
        } catch (...) {
            showNothing();
        }
    });
}

void SearchSheet::showAnswer(const QList<SearchRow>& rows)
{
    _rows = rows;
    _list->clear();
    if (rows.isEmpty()) {
        showNothing();
        return;
    }
    for (const SearchRow& row : rows) {
        auto* item = new QListWidgetItem(_list);
        auto* cell = new QWidget;
        auto* lines = new QVBoxLayout(cell);
        lines->setContentsMargins(8, 6, 8, 6);
        lines->setSpacing(2);
        auto* title = new QLabel(row.title, cell);
        title->setObjectName(QStringLiteral("rowTitle"));
        auto* subtitle = new QLabel(row.subtitle, cell);
        subtitle->setObjectName(QStringLiteral("rowSubtitle"));
        QPalette pal = subtitle->palette();
        pal.setColor(QPalette::WindowText, look::sub());
        subtitle->setPalette(pal);
        lines->addWidget(title);
        lines->addWidget(subtitle);
        item->setSizeHint(cell->sizeHint());
        _list->setItemWidget(item, cell);
    }
    _stack->setCurrentWidget(_list);
}

void SearchSheet::showNothing()
{
    _rows.clear();
    _list->clear();
    _stack->setCurrentWidget(_nothing);
}

bool SearchSheet::showsNothingFound() const
{
    return _stack->currentWidget() == _nothing;
}

void SearchSheet::choose(int index)
{
    if (index < 0 || index >= _rows.size())
        return;
    _chosen = index;
    accept();
}

void SearchSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    placeAtBottom();
    _input->setFocus();
}

void SearchSheet::placeAtBottom()
{
    QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect area = window
        ? window->geometry()
        : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                            : QRect(0, 0, 800, 600));
    const QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
    const int screenHeight = screen ? screen->availableGeometry().height() : area.height();
    const int height = std::min(area.height(), screenHeight * 3 / 4);
    setGeometry(area.x(), area.y() + area.height() - height, area.width(), height);
}

} // namespace tavlo
