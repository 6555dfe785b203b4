/*
 * Shows a tile panel in a sheet along the bottom edge of the owner's window, for adding items to a
 * document without leaving the screen. The sheet keeps no quantities itself: the panel asks the
 * owner's functions, a tap goes to the owner's `onAdd`, and the panel's `rebuilt` signal then
 * brings the title up to date. `pickItemsByTiles` wraps the sheet in a dialog run and reports only
 * its end.
 */
#include "tavlo/ui/tiles/tile_sheet.h"

#include "tavlo/core/flow.h"
#include "tavlo/ui/controls/controls_look.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/tiles/item_tile_panel.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace tavlo {

TileSheet::TileSheet(const L* l, TileSheetInputs inputs, QWidget* parent)
    : QDialog(parent)
    , _inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("tileSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 12, 8, 0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(8, 0, 8, 0);
    _title = new QLabel(this);
    _title->setObjectName(QStringLiteral("tileSheetTitle"));
    QFont font = look::textFont(16);
    font.setBold(true);
    _title->setFont(font);
    auto* done = new QPushButton(inLang(l, "Done", "تم"), this);
    done->setObjectName(QStringLiteral("tileSheetDone"));
    done->setProperty("quvKind", QStringLiteral("filled"));
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    header->addWidget(_title, 1);
    header->addWidget(done);
    column->addLayout(header);

    TileInputs tiles;
    // Copied, not moved: `_inputs` stays whole, and `title` is still asked from it later.
    tiles.qtyOf = _inputs.qtyOf;
    tiles.priceOf = _inputs.priceOf;
    tiles.stockOf = _inputs.stockOf;
    tiles.takesOut = _inputs.takesOut;
    // A sheet without `onAdd` answers the tap with a finished future, so the panel has something
    // to wait for either way.
    tiles.onTap = [onAdd = _inputs.onAdd](
                      const db::ItemView& item) { return onAdd ? onAdd(item) : QtFuture::makeReadyFuture(); };
    _panel = new ItemTilePanel(std::move(tiles), this);
    // The panel rebuilds after each tap: the title follows the additions.
    connect(_panel, &ItemTilePanel::rebuilt, this, [this] { _title->setText(title()); });
    column->addWidget(_panel, 1);
    _title->setText(title());
}

QString TileSheet::title() const
{
    return _inputs.title ? _inputs.title() : QString();
}

void TileSheet::rebuild()
{
    // Sets no title here: that is left to the handler of the panel's `rebuilt` signal.
    _panel->rebuild();
}

void TileSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Worked out at each showing, since the owner's window may have moved or changed size.
    placeAtBottom();
    if (_panel->searchField())
        _panel->searchField()->setFocus();
}

void TileSheet::placeAtBottom()
{
    QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QRect area = window ? window->geometry() : available;
    // On a screen with 1000 usable pixels the cap is 900: a window 1000 high at y 0 gets a sheet
    // from y 100 down, while one 800 high is covered in full.
    const int height = std::min(area.height(), int(available.height() * 0.9));
    setGeometry(area.x(), area.y() + area.height() - height, area.width(), height);
}

QFuture<void> pickItemsByTiles(const ControlContext& ctx, std::function<double(const db::ItemView&)> qtyOf,
    std::function<QFuture<void>(const db::ItemView&)> onAdd,
    std::function<double(const db::ItemView&)> priceOf,
    std::function<std::optional<double>(const db::ItemView&)> stockOf, std::function<QString()> title,
    bool takesOut)
{
    if (!ctx.shown() || !ctx.host)
        return QtFuture::makeReadyFuture();
    auto* sheet = new TileSheet(ctx.l,
        TileSheetInputs { std::move(qtyOf), std::move(onAdd), std::move(priceOf), std::move(stockOf),
            std::move(title), takesOut },
        ctx.screen);
    return endOf(runDialog<bool>(
                     *ctx.host, sheet, [](int) { return true; }, false),
        QCoreApplication::instance());
}

} // namespace tavlo
