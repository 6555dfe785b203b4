#include "tavlo/ui/attributes/x_center_page.h"

#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/app_scope.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/item_view.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/attribute_texts.h"
#include "tavlo/ui/controls/dialogs.h"
#include "tavlo/ui/controls/fixed_row_delegate.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/shell/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlo {

namespace AttrT = AttributeTexts;

namespace {

constexpr char32_t xCenterAddGlyph = 0xE145;
constexpr int xCenterRowHeight = 64;

// Paints an attribute row: the round badge with its number, the name and the second line, and a
// 1-pixel divider under every row but the last.
class XCenterRowDelegate : public FixedRowDelegate {
public:
    explicit XCenterRowDelegate(QObject* parent)
        : FixedRowDelegate(xCenterRowHeight, parent)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        paintBackground(painter, option, index);

        const bool rtl = option.direction == Qt::RightToLeft;
        const QRect r = option.rect.adjusted(16, 8, -16, -8);
        const QRect badge
            = QStyle::visualRect(option.direction, r, QRect(r.left(), r.center().y() - 20, 40, 40));
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(quv::C::accentSoft());
        painter->drawEllipse(badge);
        QFont badgeFont = option.font;
        badgeFont.setWeight(QFont::DemiBold);
        painter->setFont(badgeFont);
        painter->setPen(quv::C::accentDeep());
        painter->drawText(badge, Qt::AlignCenter, index.data(XCenterPage::badgeRole).toString());

        const QRect text = QStyle::visualRect(
            option.direction, r, QRect(r.left() + 56, r.top(), r.width() - 56, r.height()));
        const Qt::Alignment side = rtl ? Qt::AlignRight : Qt::AlignLeft;
        QFont titleFont = option.font;
        titleFont.setWeight(QFont::DemiBold);
        painter->setFont(titleFont);
        painter->setPen(quv::C::ink());
        const QRect top(text.left(), text.top(), text.width(), text.height() / 2);
        painter->drawText(top, int(side | Qt::AlignBottom),
            QFontMetrics(titleFont).elidedText(
                index.data(Qt::DisplayRole).toString(), Qt::ElideRight, top.width()));
        QFont subFont = option.font;
        subFont.setPointSizeF(std::max(7.0, subFont.pointSizeF() - 1));
        painter->setFont(subFont);
        painter->setPen(quv::C::muted());
        const QRect bottom(text.left(), top.bottom() + 2, text.width(), text.height() - top.height() - 2);
        painter->drawText(bottom, int(side | Qt::AlignTop),
            QFontMetrics(subFont).elidedText(
                index.data(XCenterPage::subtitleRole).toString(), Qt::ElideRight, bottom.width()));
        if (index.row() + 1 < index.model()->rowCount()) {
            painter->setPen(QPen(quv::C::line(), 1));
            painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        }
        painter->restore();
    }
};

} // namespace

XCenterPage::XCenterPage(QWidget* parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("xCenterPage"));
    const L& texts = l();
    setLayoutDirection(texts.isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _bar = new quv::QuvAppBar(texts.xcenter());
    _bar->setObjectName(QStringLiteral("xCenterAppBar"));
    _bar->setBackVisible(true);
    connect(_bar, &quv::QuvAppBar::backPressed, this, &Page::closeIfTop);
    column->addWidget(_bar);

    QPointer<XCenterPage> self(this);
    using Cell = RowColumn<db::XCenter>::Cell;
    std::vector<RowColumn<db::XCenter>> columns;
    columns.emplace_back(
        texts.xcenter(), [](const db::XCenter& x) { return QVariant(x.aNa); },
        Qt::AlignLeading | Qt::AlignVCenter, nullptr,
        std::vector<std::pair<int, Cell>> {
            { subtitleRole,
                [self](
                    const db::XCenter& x) { return self ? QVariant(subtitle(self->l(), x)) : QVariant(); } },
            { badgeRole, [](const db::XCenter& x) { return QVariant(QString::number(x.number)); } },
        });
    _model = new RowModel<db::XCenter>(std::move(columns), this);
    _list = new QListView;
    _list->setObjectName(QStringLiteral("xCenter.list"));
    _list->setModel(_model);
    _list->setItemDelegate(new XCenterRowDelegate(_list));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setUniformItemSizes(true);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (const db::XCenter* row = _model->rowAt(index.row()))
            _edit(*row);
    });
    _empty = new QLabel(AttrT::nothingFound.of(texts));
    _empty->setObjectName(QStringLiteral("xCenter.empty"));
    _empty->setAlignment(Qt::AlignCenter);
    ThemeText::bodyLarge().applyTo(_empty);
    _stack = new QStackedWidget;
    _stack->addWidget(_list);
    _stack->addWidget(_empty);
    column->addWidget(_stack, 1);

    _add = new QPushButton(quv::QuvSymbols::icon(xCenterAddGlyph, quv::C::onAccent()), QString(), this);
    _add->setObjectName(QStringLiteral("xCenter.add"));
    _add->setProperty("quvKind", QStringLiteral("fab"));
    _add->setToolTip(AttrT::add.of(texts));
    _add->setAccessibleName(AttrT::add.of(texts));
    _add->setIconSize(QSize(24, 24));
    connect(_add, &QPushButton::clicked, this, [this] { _edit(std::nullopt); });
    auto* addRow = new QHBoxLayout;
    addRow->setContentsMargins(16, 8, 16, 16);
    addRow->addStretch(1);
    addRow->addWidget(_add);
    column->addLayout(addRow);

    if (AppScope* scope = AppScope::find(this))
        connect(scope, &AppScope::databaseChanged, this, &XCenterPage::refresh);
}

void XCenterPage::open(QWidget* from)
{
    Navigator* nav = Navigator::of(from);
    if (!nav)
        return;
    nav->push(new XCenterPage(nav));
}

QString XCenterPage::typeName(const L& l, qint64 type)
{
    switch (type) {
    case 3:
        return AttrT::typeText.of(l);
    case 4:
        return AttrT::typeNumber.of(l);
    default:
        return AttrT::typeChoice.of(l);
    }
}

QString XCenterPage::subtitle(const L& l, const db::XCenter& attribute)
{
    QString text = typeName(l, attribute.type);
    if (attribute.required == 1)
        text += QStringLiteral("  ·  ") + AttrT::required.of(l);
    return text;
}

void XCenterPage::load()
{
    QPointer<XCenterPage> self(this);
    keep(db().watchXCenters(
        this,
        [self](const std::vector<db::XCenter>& rows) {
            if (self)
                self->_take(rows);
        },
        streamFailure()));
}

void XCenterPage::_take(const std::vector<db::XCenter>& rows)
{
    _attributes = rows;
    _model->setRows(rows);
    _stack->setCurrentWidget(rows.empty() ? static_cast<QWidget*>(_empty) : static_cast<QWidget*>(_list));
}

void XCenterPage::_done()
{
    ++_actionsDone;
    emit acted();
}

void XCenterPage::_edit(const std::optional<db::XCenter>& attribute)
{
    QPointer<XCenterPage> self(this);
    const auto openDialog = [self, attribute](const QString& choices) {
        AppScope* scope = self ? AppScope::find(self) : nullptr;
        if (!scope || !scope->host() || !self->isVisible())
            return;
        auto* dialog = new XCenterEditDialog(scope->l(), attribute, choices, self);
        QPointer<XCenterEditDialog> guard(dialog);
        QFuture<XCenterEdit> answer = runDialog<XCenterEdit>(
            *scope->host(), dialog, [guard](int) { return guard ? guard->answer() : XCenterEdit {}; },
            XCenterEdit {});
        self->act(answer, [self, attribute](const XCenterEdit& edit) {
            if (self)
                self->_apply(attribute, edit);
        });
    };
    if (!attribute) {
        openDialog(QString());
        return;
    }
    const qint64 id = attribute->id;
    act(db().xCenterDefs(), [openDialog, id](const std::vector<db::XCenterDef>& defs) {
        QStringList names;
        for (const db::XCenterDef& def : defs) {
            if (def.attribute.id != id)
                continue;
            for (const db::XCenterChoice& choice : def.choices)
                names << choice.aNa;
        }
        openDialog(names.join(QLatin1Char('\n')));
    });
}

void XCenterPage::_apply(const std::optional<db::XCenter>& attribute, const XCenterEdit& edit)
{
    if (!isVisible())
        return;
    switch (edit.action) {
    case XCenterEdit::Action::none:
        return _done();
    case XCenterEdit::Action::remove:
        if (attribute)
            return _delete(*attribute);
        return _done();
    case XCenterEdit::Action::save:
        return _save(attribute, edit);
    }
}

void XCenterPage::_delete(const db::XCenter& attribute)
{
    QPointer<XCenterPage> self(this);
    act(confirm(control(), AttrT::deleteRecord.of(l())), [self, id = attribute.id](bool yes) {
        if (!yes || !self->isVisible())
            return self->_done();
        self->act(self->db().deleteXCenter(id), [self](bool deleted) {
            if (!deleted && self->isVisible())
                ContextX::snack(self, AttrT::inUse.of(self->l()));
            self->_done();
        });
    });
}

void XCenterPage::_save(const std::optional<db::XCenter>& attribute, const XCenterEdit& edit)
{
    const QString aNa = edit.aNa.trimmed();
    if (aNa.isEmpty())
        return _done();
    db::XCentersCompanion row;
    if (attribute)
        row.id = attribute->id;
    row.aNa = aNa;
    row.eNa = edit.eNa.trimmed();
    row.type = edit.type;
    row.required = edit.required ? 1 : 0;
    // Trimming, dropping blank lines and retiring the choices that are gone are the save's work.
    const QStringList names = edit.type == 1 ? edit.choices.split(QLatin1Char('\n')) : QStringList();
    QPointer<XCenterPage> self(this);
    act(db().saveXCenter(row, names), [self](qint64) { self->_done(); });
}

} // namespace tavlo
