#pragma once

#include "tavlo/devices/cust_disp_style.h"
#include "tavlo/devices/live_weigh.h"
#include "tavlo/services/cart_snapshot.h"

#include <QPointer>
#include <QString>
#include <QTime>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QStackedWidget;

namespace tavlo {

class CustDisplayIdlePicture;
class CustDisplayIdleView;
class CustDisplayLinesTable;
class L;

// One box of the totals strip: a small label over its value.
struct CustDisplayTotal {
    QString label;
    QString value;
    // The net: larger, in the accent colour.
    bool net = false;
    bool operator==(const CustDisplayTotal&) const = default;
};

// The screen the customer sees, on the display's own window and in the preview page: a title
// bar with the shop's name and a clock; during a sale the live weighing line, the cart's lines
// and the totals; between sales the idle picture or the welcome text. Everything it shows comes
// in with its inputs, amounts already formatted; its texts and direction follow the style's
// language. Every size grows with the width (1366 wide is 1). UI thread only.
class CustomerDisplayView : public QWidget {
    Q_OBJECT
public:
    explicit CustomerDisplayView(QWidget* parent = nullptr);
    ~CustomerDisplayView() override;

    // The three inputs; the screen rebuilds.
    void setInputs(
        const CustDispStyle& style, const CartSnapshot& cart, const std::optional<LiveWeigh>& live);
    // A control laid over everything in the top end corner (the preview's close button); the
    // view takes it as its child. Null removes it.
    void setOverlay(QWidget* overlay);
    QWidget* overlay() const { return _overlay; }

    // The time the clock shows; the local time unless a test sets another.
    void setTimeSource(std::function<QTime()> now);
    static constexpr int clockMs = 15000;

    // The rules of a rebuild, for the view and its tests.
    // The width divided by 1366, held within 0.55 to 1.6.
    static double scaleFor(int width);
    // The indices 0 to 8 whose bit is set, in increasing order.
    static std::vector<int> visibleColumns(int lines);
    // The shop's name, else the welcome text, else the built-in greeting (blanks count as empty).
    static QString titleOf(const CustDispStyle& style, const L& l);
    // The welcome text, else the built-in greeting.
    static QString welcomeOf(const CustDispStyle& style, const L& l);
    // The boxes of the totals strip, in order; the lines' count always ends it.
    static std::vector<CustDisplayTotal> totalsOf(
        const CartSnapshot& cart, const CustDispStyle& style, const L& l);
    // "weight unit  ×  price  =  total".
    static QString liveLineOf(const LiveWeigh& live);
    // "hh:mm", 24 hours.
    static QString clockTextOf(const QTime& time);

    const CustDispStyle& style() const { return _style; }
    const CartSnapshot& cart() const { return _cart; }
    // The live line as shown: none while the style hides it.
    const std::optional<LiveWeigh>& shownLive() const { return _shownLive; }
    const L& l() const { return *_l; }
    double scale() const { return _scale; }
    bool cartMode() const { return _cartMode; }
    const QString& title() const { return _title; }
    const QString& clockText() const { return _clockText; }
    const std::vector<CustDisplayTotal>& totals() const { return _totals; }
    int rebuilds() const { return _rebuilds; }

    QWidget* titleBar() const;
    QWidget* clock() const;
    QWidget* banner() const;
    QWidget* totalsStrip() const;
    CustDisplayLinesTable* lines() const { return _lines; }
    CustDisplayIdleView* idle() const { return _idle; }
    CustDisplayIdlePicture* picture() const { return _picture; }
    // The title bar's height at the current scale.
    int barHeight() const { return _barHeight; }

signals:
    // The title bar's height changed (with the scale): an overlay may fit itself to it.
    void barHeightChanged(int height);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class TitleBar;
    class Clock;
    class Banner;
    class TotalsStrip;

    void _rebuild();
    void _placeOverlay();
    void _tick();

    CustDispStyle _style;
    CartSnapshot _cart;
    std::optional<LiveWeigh> _live;
    std::optional<LiveWeigh> _shownLive;
    std::unique_ptr<L> _l;
    double _scale = 1.0;
    bool _cartMode = false;
    QString _title;
    QString _clockText;
    std::vector<CustDisplayTotal> _totals;
    int _rebuilds = 0;
    int _barHeight = 0;
    std::function<QTime()> _now;
    quint64 _clockTimer = 0;
    bool _clockStarted = false;

    TitleBar* _titleBar;
    Clock* _clock;
    QStackedWidget* _body;
    QWidget* _cartBody;
    Banner* _banner;
    CustDisplayLinesTable* _lines;
    CustDisplayIdleView* _idle;
    CustDisplayIdlePicture* _picture;
    TotalsStrip* _totalsStrip;
    QPointer<QWidget> _overlay;
};

} // namespace tavlo
