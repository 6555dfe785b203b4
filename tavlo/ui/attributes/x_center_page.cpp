/*
 * Shows the item attributes and lets the user add, change or delete one. load() watches the table
 * and each answer goes through _take() into the model; the dialog's outcome does not touch the
 * rows, which change only when the watch answers again. A tapped row and the add button both lead
 * to _edit(), which reads the choices of an existing attribute before it opens the dialog, and
 * _apply() then sends the outcome to _save(), _delete() or a plain done(). Callbacks given to the
 * database hold the page through a QPointer, since an answer can come after the page is gone.
 */
#include "tavlo/ui/attributes/x_center_page.h"

#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/item_view.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/attribute_texts.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/controls/two_line_delegate.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/navigator.h"

#include <QLabel>
#include <QListView>
#include <QPainter>

namespace tavlo {

namespace AttrT = AttributeTexts;

namespace {

constexpr int xCenterRowHeight = 64;

// An attribute row: the round badge with its number, the name and the second line, and a 1-pixel
// divider under every row but the last.
class XCenterRowDelegate : public TwoLineDelegate {
public:
    // The 8-pixel margins above and below leave 48 of the 64 pixels, so the 40-pixel badge fits.
    explicit XCenterRowDelegate(QObject* parent)
        : TwoLineDelegate(
            Look { xCenterRowHeight, QMargins(16, 8, 16, 8), 40, 56, XCenterPage::subtitleRole, false },
            parent)
    {
    }

protected:
    void paintIcon(QPainter* painter, const QRect& icon, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override
    {
        paintBadge(painter, icon, index.data(XCenterPage::badgeRole).toString(), option.font);
    }
    void paintExtras(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Checked at paint time, so the divider follows the row count: with 3 rows, rows 0 and 1
        // get a line and row 2 does not.
        if (index.row() + 1 >= index.model()->rowCount())
            return;
        painter->setPen(QPen(quv::C::line(), 1));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    }
};

} // namespace

// The base class is built first, so its texts are looked up through `parent`; l() serves once the
// page exists.
XCenterPage::XCenterPage(QWidget* parent)
    : ListPage(ContextX::l(parent).xcenter(),
        Names { QStringLiteral("xCenterPage"), QStringLiteral("xCenterAppBar"),
            QStringLiteral("xCenter.list"), QStringLiteral("xCenter.add") },
        AttrT::add.of(ContextX::l(parent)), parent)
{
    const L& texts = l();
    // A cell asked after the page is gone finds this pointer null and answers an empty value
    // instead of reaching for the texts.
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
    setRows(_model, new XCenterRowDelegate(nullptr));
    // Unlike the other lists, the tapped attribute stays marked.
    list()->setSelectionMode(QAbstractItemView::SingleSelection);
    _empty = new QLabel(AttrT::nothingFound.of(texts));
    _empty->setObjectName(QStringLiteral("xCenter.empty"));
    _empty->setAlignment(Qt::AlignCenter);
    ThemeText::bodyLarge().applyTo(_empty);
    setEmptyNote(_empty);
}

void XCenterPage::rowClicked(int row)
{
    // The lookup can give null, and the tap then does nothing. _edit() gets its own copy, because
    // the model may replace its rows while the dialog is open.
    if (const db::XCenter* attribute = _model->rowAt(row))
        _edit(*attribute);
}

void XCenterPage::addClicked()
{
    _edit(std::nullopt);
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
    // Everything but 3 and 4 reads as a choice list here, while _save() passes choices on for
    // exactly 1.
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
    // Only 1 counts as required, the value _save() writes for a ticked switch.
    if (attribute.required == 1)
        text += QStringLiteral("  ·  ") + AttrT::required.of(l);
    return text;
}

void XCenterPage::load()
{
    QPointer<XCenterPage> self(this);
    keep(db().catalogue().watchXCenters(
        this,
        [self](const std::vector<db::XCenter>& rows) {
            if (self)
                self->_take(rows);
        },
        streamFailure()));
}

void XCenterPage::_take(const std::vector<db::XCenter>& rows)
{
    // An empty answer still fills the optional, so attributes() can tell "none exist" from "not
    // answered yet".
    _attributes = rows;
    _model->setRows(rows);
    showEmpty(rows.empty());
}

void XCenterPage::_edit(const std::optional<db::XCenter>& attribute)
{
    QPointer<XCenterPage> self(this);
    // Runs at once for a new attribute but only after a read for an existing one. By then the page
    // may be destroyed or covered by another, hence both checks.
    const auto openDialog = [self, attribute](const QString& choices) {
        if (!self || !self->isVisible())
            return;
        // The factory borrows `choices` by reference and so must be called before editInDialog()
        // returns; the outcome handler runs later and holds copies.
        self->editInDialog([&] { return new XCenterEditDialog(self->l(), attribute, choices, self); },
            [self, attribute](const XCenterEdit& edit) {
                if (self)
                    self->_apply(attribute, edit);
            });
    };
    if (!attribute) {
        openDialog(QString());
        return;
    }
    const qint64 id = attribute->id;
    // The read brings the definitions of other attributes too, so those are skipped. Choices "S"
    // and "M" become two lines, the form _save() splits again.
    act(db().catalogue().xCenterDefs(), [openDialog, id](const std::vector<db::XCenterDef>& defs) {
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
    // Nothing is written for a page that is no longer on screen.
    if (!isVisible())
        return;
    switch (edit.action) {
    case XCenterEdit::Action::none:
        return done();
    case XCenterEdit::Action::remove:
        // A new attribute has no row to delete, so the action then ends like a cancel.
        if (attribute)
            return _delete(*attribute);
        return done();
    case XCenterEdit::Action::save:
        return _save(attribute, edit);
    }
}

void XCenterPage::_delete(const db::XCenter& attribute)
{
    QPointer<XCenterPage> self(this);
    confirmDelete(
        AttrT::deleteRecord.of(l()),
        [self, id = attribute.id] { return self->db().catalogue().deleteXCenter(id); }, AttrT::inUse.of(l()));
}

void XCenterPage::_save(const std::optional<db::XCenter>& attribute, const XCenterEdit& edit)
{
    const QString aNa = edit.aNa.trimmed();
    // A name of spaces only is not saved; the edit just ends.
    if (aNa.isEmpty())
        return done();
    db::XCentersCompanion row;
    // Without an id the row stands for a new attribute.
    if (attribute)
        row.id = attribute->id;
    row.aNa = aNa;
    row.eNa = edit.eNa.trimmed();
    row.type = edit.type;
    row.required = edit.required ? 1 : 0;
    // Trimming, dropping blank lines and retiring the choices that are gone are the save's work.
    const QStringList names = edit.type == 1 ? edit.choices.split(QLatin1Char('\n')) : QStringList();
    QPointer<XCenterPage> self(this);
    act(db().catalogue().saveXCenter(row, names), [self](qint64) { self->done(); });
}

} // namespace tavlo
