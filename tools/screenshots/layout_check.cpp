#include "layout_check.h"

#include "quv_ui/src/colour_ops.h"
#include "quv_ui/src/line_label.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace tavlo::shots {

namespace {

constexpr int slack = 1; // a pixel of rounding is no fault
constexpr int minTarget = 40;

// The object name, else the class with the nearest named ancestor, so that a fault can be found.
QString widgetId(const QWidget* w)
{
    if (!w->objectName().isEmpty())
        return w->objectName();
    QString id = QString::fromLatin1(w->metaObject()->className());
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (!p->objectName().isEmpty())
            return id + QStringLiteral(" in ") + p->objectName();
    }
    return id;
}

QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

bool isScrollViewport(const QWidget* w)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(w ? w->parentWidget() : nullptr);
    return area && area->viewport() == w;
}

bool isInteractive(const QWidget* w)
{
    if (qobject_cast<const QScrollBar*>(w))
        return false;
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w)
        || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
        || qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QTextEdit*>(w)
        || qobject_cast<const QPlainTextEdit*>(w);
}

// A part of another control (a spin box's field, a line edit's clear button) is that control.
bool insideInteractive(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (isInteractive(p))
            return true;
    }
    return false;
}

// A floating button, or anything on a layer that lies over the screen by design (the error bar):
// it is hit-tested instead of checked for overlaps with what lies under it.
bool isFloating(const QWidget* w)
{
    if (w->property("quvKind").toString() == QLatin1String("fab"))
        return true;
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (p->property("quvLayer").toString() == QLatin1String("overlay"))
            return true;
    }
    return false;
}

// What of `w` shows in its window: its rectangle cut by every ancestor's.
QRect visibleRect(const QWidget* w, const QWidget* window)
{
    QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        r &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    return r & window->rect();
}

QString shownText(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        const auto* tool = qobject_cast<const QToolButton*>(w);
        if (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return {};
        return button->text();
    }
    return {};
}

// The text a mnemonic label or button draws: "&" marks the next letter, "&&" is one "&".
QString withoutMnemonic(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

QString plainOf(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return QString(text).remove(u'&');
    QString plain = text;
    plain.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return plain.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

// How many pixels of `box` have each colour, its channels cut to `mask`.
QHash<QRgb, int> colourCounts(const QImage& image, const QRect& box, QRgb mask)
{
    // Every screen's every text box is counted: rows are read whole rather than pixel by pixel.
    const QImage rgb = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
        ? image
        : image.convertToFormat(QImage::Format_RGB32);
    const QRect inside = box & rgb.rect();
    QHash<QRgb, int> counts;
    if (inside.isEmpty())
        return counts;
    // Runs of one colour are counted at once: most of a box is its ground.
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        QRgb run = line[inside.left()] & mask;
        int length = 0;
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb colour = line[x] & mask;
            if (colour != run) {
                counts[run] += length;
                run = colour;
                length = 0;
            }
            ++length;
        }
        counts[run] += length;
    }
    return counts;
}

// The text colour the widget's palette gives, over `ground` where it is translucent, when the
// glyphs in `counts` are painted with it: three pixels or more lie on the way from the ground to
// that colour, at least half way. Small or thin glyphs are smoothed into the ground, so that few
// pixels or none show the full colour; their colour is the one they were written in. A widget
// that writes in another colour than its palette's (a style sheet's state, its own painting) has
// no such pixels.
std::optional<QColor> paletteInk(const QWidget* w, const QColor& ground, const QHash<QRgb, int>& counts)
{
    const QPalette::ColorGroup group = w->isActiveWindow() ? QPalette::Active : QPalette::Inactive;
    const QColor declared = w->palette().color(group, w->foregroundRole());
    const QColor ink = quv::over(declared, ground);
    const double dr = ink.red() - ground.red(), dg = ink.green() - ground.green(),
                 db = ink.blue() - ground.blue();
    const double span = dr * dr + dg * dg + db * db;
    if (span < 16 * 16)
        return std::nullopt; // next to the ground: nothing to tell the glyphs by
    constexpr double offTheWay = 12; // channel steps of smoothing and rounding
    int onTheWay = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const QColor c = QColor::fromRgb(it.key());
        const double pr = c.red() - ground.red(), pg = c.green() - ground.green(),
                     pb = c.blue() - ground.blue();
        const double t = (pr * dr + pg * dg + pb * db) / span;
        if (t < 0.5 || t > 1.05)
            continue;
        const double er = pr - t * dr, eg = pg - t * dg, eb = pb - t * db;
        if (std::sqrt(er * er + eg * eg + eb * eb) <= offTheWay)
            onTheWay += it.value();
    }
    // A lone pixel is no text.
    return onTheWay >= 3 ? std::optional<QColor>(ink) : std::nullopt;
}

// The contrast with `ground` that at least three pixels reach: the glyphs' strongest, where a lone
// pixel of some other colour is no text. Smoothed small glyphs seldom paint two pixels alike, so
// the pixels are counted together, not colour by colour.
double strongestOfThree(const QHash<QRgb, int>& counts, const QColor& ground)
{
    std::vector<std::pair<double, int>> ratios;
    ratios.reserve(size_t(counts.size()));
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        ratios.emplace_back(contrastRatio(ground, QColor::fromRgb(it.key())), it.value());
    std::sort(ratios.begin(), ratios.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    int seen = 0;
    for (const auto& [ratio, pixels] : ratios) {
        seen += pixels;
        if (seen >= 3)
            return ratio;
    }
    return 1.0;
}

QRgb commonest(const QHash<QRgb, int>& counts)
{
    QRgb colour = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            colour = it.key();
        }
    }
    return colour;
}

class WindowCheck {
public:
    WindowCheck(QWidget* window, const LayoutCheckOptions& options)
        : _window(window)
        , _options(options)
    {
    }

    QList<LayoutFault> run()
    {
        for (QWidget* w : _window->findChildren<QWidget*>()) {
            if (w->isVisible() && !w->isWindow() && w->window() == _window && !w->size().isEmpty())
                _shown.push_back(w);
        }
        _picture = _window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        checkWindowOnScreen();
        for (QWidget* w : _shown) {
            checkClipped(w);
            checkText(w);
            if (isFloating(w))
                checkCovered(w);
            if (_options.touch)
                checkTarget(w);
            checkContrast(w);
            checkLanguage(w);
            if (_options.arabic)
                checkMirrored(w);
        }
        for (QWidget* w : _shown) {
            if (auto* view = qobject_cast<QAbstractItemView*>(w); view && !isPopup(_window))
                checkFigures(view);
        }
        checkOverlaps();
        checkControlsOverTexts();
        checkCramped();
        checkButtonOrder();
        if (isPopup(_window)) {
            checkPopupRoom();
            for (QWidget* w : _shown) {
                if (auto* view = qobject_cast<QAbstractItemView*>(w))
                    checkPopupRows(view);
            }
        }
        return _faults;
    }

private:
    void fault(const char* rule, const QWidget* w, const QString& detail)
    {
        _faults.append({ QString::fromLatin1(rule), widgetId(w), detail });
    }

    void checkWindowOnScreen()
    {
        const QScreen* screen = _window->screen();
        if (!screen)
            return;
        const QRect room = screen->availableGeometry().adjusted(-slack, -slack, slack, slack);
        if (!room.contains(_window->frameGeometry()) && !room.contains(_window->geometry()))
            fault(rules::clipped, _window,
                QStringLiteral("window %1 leaves the screen %2")
                    .arg(rectText(_window->geometry()), rectText(room)));
    }

    // A child that reaches out of its parent is cut off there; inside a scroll area's viewport
    // the user can scroll to it.
    void checkClipped(const QWidget* w)
    {
        // Only what the user reads or uses; decorations may run over their band on purpose.
        const auto* label = qobject_cast<const QLabel*>(w);
        const bool content = isInteractive(w) || qobject_cast<const QAbstractItemView*>(w)
            || (label && (!label->text().isEmpty() || !label->pixmap().isNull()));
        const QWidget* parent = w->parentWidget();
        if (!content || !parent || isScrollViewport(parent))
            return;
        const QRect inParent = w->geometry();
        const QRect room = parent->rect().adjusted(-slack, -slack, slack, slack);
        if (!room.contains(inParent))
            fault(rules::clipped, w,
                QStringLiteral("%1 reaches out of %2 (%3)")
                    .arg(rectText(inParent), widgetId(parent), rectText(parent->rect())));
    }

    void checkText(const QWidget* w)
    {
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            if (qobject_cast<const quv::QuvLineLabel*>(w) || label->text().isEmpty()
                || !label->pixmap().isNull())
                return;
            const QRect room = label->contentsRect().adjusted(
                label->margin(), label->margin(), -label->margin(), -label->margin());
            if (label->wordWrap() || Qt::mightBeRichText(label->text())) {
                const int needed = label->heightForWidth(label->width());
                if (needed > label->height() + slack && label->wordWrap())
                    fault(rules::cutText, w,
                        QStringLiteral("needs %1 px of height, has %2: \"%3\"")
                            .arg(needed)
                            .arg(label->height())
                            .arg(plainOf(label->text()).left(60)));
                return;
            }
            const QFontMetrics fm(label->font());
            int width = 0;
            // A label with a buddy draws its "&" as the underline of the next letter.
            const QStringList lines
                = (label->buddy() ? withoutMnemonic(label->text()) : label->text()).split(u'\n');
            for (const QString& line : lines)
                width = std::max(width, fm.horizontalAdvance(line));
            const int height = fm.height() * int(lines.size());
            if (width > room.width() + slack || height > room.height() + fm.descent() + slack)
                fault(rules::cutText, w,
                    QStringLiteral("text needs %1x%2, has %3x%4: \"%5\"")
                        .arg(width)
                        .arg(height)
                        .arg(room.width())
                        .arg(room.height())
                        .arg(label->text().left(60)));
            return;
        }
        if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            const QString text = plainOf(shownText(w));
            if (text.isEmpty())
                return;
            const QFontMetrics fm(button->font());
            int needed = fm.horizontalAdvance(text);
            const auto* tool = qobject_cast<const QToolButton*>(w);
            const bool iconBeside = !button->icon().isNull()
                && (!tool || tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon
                    || tool->toolButtonStyle() == Qt::ToolButtonFollowStyle);
            if (iconBeside)
                needed += button->iconSize().width() + 4;
            if (needed > button->width() - 4)
                fault(rules::cutText, w,
                    QStringLiteral("text needs %1 px, the button is %2 wide: \"%3\"")
                        .arg(needed)
                        .arg(button->width())
                        .arg(text.left(60)));
        }
    }

    void checkCovered(const QWidget* w)
    {
        const QWidget* hit = QApplication::widgetAt(w->mapToGlobal(w->rect().center()));
        // A dialog over the whole window covers its layers too, as it should: that window is
        // checked on its own.
        if (hit && hit->window() != _window)
            return;
        if (hit != w && !(hit && w->isAncestorOf(hit)))
            fault(rules::covered, w,
                QStringLiteral("a click at its centre reaches %1")
                    .arg(hit ? widgetId(hit) : QStringLiteral("nothing")));
    }

    // A figure misreads when a part of it is hidden: 85,900 cut at its start reads 35,900. Each
    // figure shown in a table must fit its cell as the delegate measures it, and the cell must
    // show whole: the edge of a scrolled part or of the window may not run through it.
    void checkFigures(QAbstractItemView* view)
    {
        QAbstractItemModel* model = view->model();
        QAbstractItemDelegate* delegate = view->itemDelegate();
        QWidget* viewport = view->viewport();
        if (!model || !delegate)
            return;
        const QRect shown = visibleRect(viewport, _window);
        if (shown.isEmpty())
            return;
        const QModelIndex root = view->rootIndex();
        const int rows = std::min(200, model->rowCount(root));
        const int columns = model->columnCount(root);
        const auto* table = qobject_cast<const QTableView*>(view);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                if (table && table->isColumnHidden(c))
                    continue;
                const QModelIndex index = model->index(r, c, root);
                const QRect place = view->visualRect(index);
                if (place.isEmpty())
                    continue;
                const QRect inWindow(viewport->mapTo(_window, place.topLeft()), place.size());
                if (!inWindow.intersects(shown))
                    continue;
                const QString text = index.data(Qt::DisplayRole).toString();
                if (!isFigure(text))
                    continue;
                QStyleOptionViewItem option;
                option.initFrom(viewport);
                option.rect = place;
                option.font = view->font();
                option.fontMetrics = QFontMetrics(view->font());
                option.direction = view->layoutDirection();
                const int needed = delegate->sizeHint(option, index).width();
                if (needed > place.width() + slack)
                    fault(rules::cutFigure, view,
                        QStringLiteral("row %1, column %2 needs %3 px, has %4: \"%5\"")
                            .arg(r)
                            .arg(c)
                            .arg(needed)
                            .arg(place.width())
                            .arg(text));
                else if (inWindow.left() < shown.left() - slack || inWindow.right() > shown.right() + slack)
                    fault(rules::cutFigure, view,
                        QStringLiteral("row %1, column %2 at %3 shows only %4 px: \"%5\"")
                            .arg(r)
                            .arg(c)
                            .arg(rectText(inWindow))
                            .arg((inWindow & shown).width())
                            .arg(text));
            }
        }
    }

    // An amount, a count or a percentage as the program writes them: Western digits with ","
    // grouping and "." decimals, a sign before them, in direction marks.
    static bool isFigure(const QString& text)
    {
        static const QRegularExpression figure(QStringLiteral("\\A[-+]?[0-9][0-9,]*(\\.[0-9]+)?%?\\z"));
        QString bare = text;
        static const QRegularExpression marks(
            QStringLiteral("[\\x{200E}\\x{200F}\\x{061C}\\x{2066}-\\x{2069}\\s]"));
        bare.remove(marks);
        return !bare.isEmpty() && figure.match(bare).hasMatch();
    }

    void checkTarget(const QWidget* w)
    {
        if (!isInteractive(w) || insideInteractive(w, _window) || !w->isEnabled())
            return;
        if (w->width() < minTarget || w->height() < minTarget)
            fault(rules::smallTarget, w, QStringLiteral("%1x%2").arg(w->width()).arg(w->height()));
    }

    void checkOverlaps()
    {
        std::vector<std::pair<const QWidget*, QRect>> controls;
        for (const QWidget* w : _shown) {
            if (!isInteractive(w) || insideInteractive(w, _window) || isFloating(w))
                continue;
            const QRect r = visibleRect(w, _window).adjusted(slack, slack, -slack, -slack);
            if (!r.isEmpty())
                controls.emplace_back(w, r);
        }
        for (size_t i = 0; i < controls.size(); ++i) {
            for (size_t j = i + 1; j < controls.size(); ++j) {
                const auto& [a, ra] = controls[i];
                const auto& [b, rb] = controls[j];
                if (a->isAncestorOf(b) || b->isAncestorOf(a) || !ra.intersects(rb))
                    continue;
                fault(rules::overlap, a,
                    QStringLiteral("%1 overlaps %2 at %3").arg(rectText(ra), widgetId(b), rectText(ra & rb)));
            }
        }
    }

    // A control laid over a text of another widget hides it (a button box left out of its
    // dialog's layout sits on the heading).
    void checkControlsOverTexts()
    {
        std::vector<std::pair<const QWidget*, QRect>> controls;
        std::vector<std::pair<const QWidget*, QRect>> texts;
        for (const QWidget* w : _shown) {
            if (isFloating(w) || insideInteractive(w, _window))
                continue;
            const QRect r = visibleRect(w, _window).adjusted(slack, slack, -slack, -slack);
            if (r.isEmpty())
                continue;
            if (isInteractive(w))
                controls.emplace_back(w, r);
            else if (const auto* label = qobject_cast<const QLabel*>(w);
                     label && label->pixmap().isNull() && !plainOf(label->text()).trimmed().isEmpty())
                texts.emplace_back(w, r);
        }
        for (const auto& [control, rc] : controls) {
            for (const auto& [text, rt] : texts) {
                if (control->isAncestorOf(text) || text->isAncestorOf(control) || !rc.intersects(rt))
                    continue;
                // A text placed inside the control's own frame by its parent (a field's label
                // drawn in its border) lies under it on purpose only when it is the control's.
                if (text->parentWidget() != control->parentWidget())
                    continue;
                fault(rules::overlap, control,
                    QStringLiteral("%1 lies over the text %2 at %3")
                        .arg(rectText(rc), widgetId(text), rectText(rc & rt)));
            }
        }
    }

    // A dialog whose text scrolls inside it although the screen leaves it room to grow: it was
    // sized narrower or shorter than its content.
    void checkCramped()
    {
        if (!qobject_cast<const QDialog*>(_window) || !_window->screen())
            return;
        const QRect room = _window->screen()->availableGeometry();
        if (_window->frameGeometry().height() + 64 >= room.height())
            return;
        for (const QWidget* w : _shown) {
            const auto* area = qobject_cast<const QScrollArea*>(w);
            if (!area || !area->widget())
                continue;
            const QScrollBar* bar = area->verticalScrollBar();
            if (bar && bar->isVisible() && bar->maximum() > 0)
                fault(rules::cramped, w,
                    QStringLiteral("scrolls %1 px inside a %2 dialog with room to grow")
                        .arg(bar->maximum())
                        .arg(rectText(_window->geometry())));
        }
    }

    // A popup that drops a list (a combo box's): not a menu, whose entries the menu rules of the
    // style lay out.
    static bool isPopup(const QWidget* window)
    {
        return window->windowType() == Qt::Popup && !qobject_cast<const QMenu*>(window);
    }

    // A popup list that scrolls although the screen has room for more of it.
    void checkPopupRoom()
    {
        if (!_window->screen())
            return;
        const QRect room = _window->screen()->availableGeometry();
        if (_window->height() + 64 >= room.height())
            return;
        for (const QWidget* w : _shown) {
            const auto* view = qobject_cast<const QAbstractItemView*>(w);
            const QScrollBar* bar = view ? view->verticalScrollBar() : nullptr;
            if (bar && bar->maximum() > 0)
                fault(rules::cramped, w,
                    QStringLiteral("scrolls %1 px inside a %2 popup with room to grow")
                        .arg(bar->maximum())
                        .arg(rectText(_window->geometry())));
        }
    }

    // Each entry of a popup list fits its row and is in the program's language: a person reads
    // them all to choose one.
    void checkPopupRows(QAbstractItemView* view)
    {
        QAbstractItemModel* model = view->model();
        if (!model)
            return;
        const auto* list = qobject_cast<const QListView*>(view);
        const int column = list ? list->modelColumn() : 0;
        const int rows = std::min(200, model->rowCount(view->rootIndex()));
        for (int r = 0; r < rows; ++r) {
            const QModelIndex index = model->index(r, column, view->rootIndex());
            const QString text = index.data(Qt::DisplayRole).toString().trimmed();
            if (text.isEmpty())
                continue;
            // What of the row the list shows, against the text and a little room each side.
            const QRect place = view->visualRect(index) & view->viewport()->rect();
            const int needed = QFontMetrics(view->font()).horizontalAdvance(text) + 8;
            const int room = place.width();
            if (!place.isEmpty() && needed > room + slack)
                fault(rules::cutText, view,
                    QStringLiteral("entry %1 needs %2 px, the list is %3 wide: \"%4\"")
                        .arg(r)
                        .arg(needed)
                        .arg(room)
                        .arg(text.left(60)));
            if (!_options.catalogue)
                continue;
            if (_options.arabic && _options.catalogue->isEnglishText(text))
                fault(rules::language, view,
                    QStringLiteral("the English entry in the Arabic program: \"%1\"").arg(text.left(60)));
            else if (!_options.arabic && _options.catalogue->isArabicText(text))
                fault(rules::language, view,
                    QStringLiteral("the Arabic entry in the English program: \"%1\"").arg(text.left(60)));
        }
    }

    // A popup list's delegate (a combo box's) takes its direction from the list, not from the
    // row's option, so its rows cannot be painted the other way round to compare: the entries as
    // painted start at the start side of their rows instead.
    void checkPopupSides(QAbstractItemView* view)
    {
        QAbstractItemModel* model = view->model();
        // A list that runs left to right follows its field, laid out so on purpose (ports, codes).
        if (!model || view->layoutDirection() != Qt::RightToLeft)
            return;
        const QImage painted = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const auto* list = qobject_cast<const QListView*>(view);
        const int column = list ? list->modelColumn() : 0;
        const int rows = std::min(3, model->rowCount(view->rootIndex()));
        for (int r = 0; r < rows; ++r) {
            const QRect place = view->visualRect(model->index(r, column, view->rootIndex())) & painted.rect();
            if (place.width() < 40)
                continue;
            const QImage row = painted.copy(place);
            const QRgb ground = commonest(colourCounts(row, row.rect(), 0xF0F0F0));
            int first = -1, last = -1;
            for (int x = 0; x < row.width(); ++x) {
                for (int y = 0; y < row.height(); ++y) {
                    if ((row.pixel(x, y) & 0xF0F0F0) != ground) {
                        if (first < 0)
                            first = x;
                        last = x;
                        break;
                    }
                }
            }
            if (first < 0)
                continue;
            const int fromLeft = first;
            const int fromRight = row.width() - 1 - last;
            if (fromRight > fromLeft + 8)
                fault(rules::mirrored, view,
                    QStringLiteral(
                        "row %1 starts at the left in right to left (%2 px from the left, %3 from the right)")
                        .arg(r)
                        .arg(fromLeft)
                        .arg(fromRight));
        }
    }

    // Every dialog puts "Cancel" and its main (filled) button where a standard button box puts a
    // reject and an accept button in the dialog's direction, so they never swap between dialogs.
    void checkButtonOrder()
    {
        if (!qobject_cast<const QDialog*>(_window))
            return;
        const QAbstractButton* cancel = nullptr;
        const QAbstractButton* main = nullptr;
        for (const QWidget* w : _shown) {
            const auto* button = qobject_cast<const QPushButton*>(w);
            if (!button || insideInteractive(w, _window))
                continue;
            if (w->objectName().contains(QLatin1String("cancel"), Qt::CaseInsensitive))
                cancel = button;
            else if (w->property("quvKind").toString() == QLatin1String("filled"))
                main = button;
        }
        if (!cancel || !main || cancel->parentWidget() != main->parentWidget())
            return;
        const bool mainFirst
            = main->mapTo(_window, QPoint(0, 0)).x() < cancel->mapTo(_window, QPoint(0, 0)).x();
        if (mainFirst != standardAcceptFirst(cancel->layoutDirection()))
            fault(rules::buttonOrder, main,
                QStringLiteral("\"%1\" stands %2 of \"%3\", a button box puts it on the other side")
                    .arg(plainOf(main->text()), mainFirst ? QStringLiteral("left") : QStringLiteral("right"),
                        plainOf(cancel->text())));
    }

    // Asked of a real button box once per direction, under the style in use.
    static bool standardAcceptFirst(Qt::LayoutDirection direction)
    {
        static std::optional<bool> known[2];
        std::optional<bool>& answer = known[direction == Qt::RightToLeft ? 1 : 0];
        if (!answer)
            answer = measureAcceptFirst(direction);
        return *answer;
    }

    static bool measureAcceptFirst(Qt::LayoutDirection direction)
    {
        QWidget holder;
        holder.setLayoutDirection(direction);
        auto* column = new QVBoxLayout(&holder);
        auto* box = new QDialogButtonBox(&holder);
        column->addWidget(box);
        QPushButton* reject = box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
        QPushButton* accept = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
        holder.resize(400, 80);
        holder.setAttribute(Qt::WA_DontShowOnScreen);
        holder.show();
        holder.layout()->activate();
        box->layout()->activate();
        return accept->x() < reject->x();
    }

    // Measured on what was painted: the commonest colour of the text's box is its background; the
    // text's is the palette's colour where the glyphs are painted with it, else the farthest
    // colour that three pixels reach.
    void checkContrast(const QWidget* w)
    {
        if (!w->isEnabled() || plainOf(shownText(w)).trimmed().isEmpty() || qobject_cast<const QLineEdit*>(w))
            return;
        if (const auto* label = qobject_cast<const QLabel*>(w); label && !label->pixmap().isNull())
            return;
        QRect box = visibleRect(w, _window);
        if (qobject_cast<const QAbstractButton*>(w)) {
            // Away from rounded corners and borders, where the parent's colour shows.
            box.adjust(std::min(12, box.width() / 4), box.height() / 4, -std::min(12, box.width() / 4),
                -box.height() / 4);
        }
        box &= _picture.rect();
        if (box.width() < 4 || box.height() < 4)
            return;
        const QHash<QRgb, int> counts = colourCounts(_picture, box, 0xFFFFFF);
        const QColor bg = QColor::fromRgb(commonest(counts));
        const double best = strongestOfThree(counts, bg);
        if (best < 1.15)
            return; // nothing painted there
        const std::optional<QColor> ink = paletteInk(w, bg, counts);
        const double measured = ink ? std::max(best, contrastRatio(*ink, bg)) : best;
        const QFont font = w->font();
        const double px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
        const bool large = px >= 24.0 || (font.bold() && px >= 18.66);
        const double needed = large ? 3.0 : 4.5;
        if (measured + 0.05 < needed)
            fault(rules::contrast, w,
                QStringLiteral("%1:1 on %2, needs %3:1: \"%4\"")
                    .arg(measured, 0, 'f', 2)
                    .arg(bg.name())
                    .arg(needed, 0, 'f', 1)
                    .arg(plainOf(shownText(w)).left(40)));
    }

    void checkLanguage(const QWidget* w)
    {
        if (!_options.catalogue)
            return;
        QStringList texts { plainOf(shownText(w)).trimmed() };
        if (const auto* field = qobject_cast<const QLineEdit*>(w))
            texts.append(field->placeholderText().trimmed());
        for (const QString& text : texts) {
            if (text.isEmpty())
                continue;
            if (_options.arabic && _options.catalogue->isEnglishText(text))
                fault(rules::language, w,
                    QStringLiteral("the English text in the Arabic program: \"%1\"").arg(text.left(60)));
            else if (!_options.arabic && _options.catalogue->isArabicText(text))
                fault(rules::language, w,
                    QStringLiteral("the Arabic text in the English program: \"%1\"").arg(text.left(60)));
        }
    }

    // Where ink lies across the width, column by column, against the commonest colour.
    static std::vector<double> inkProfile(const QImage& image)
    {
        const QRgb background = commonest(colourCounts(image, image.rect(), 0xF0F0F0));
        std::vector<double> profile(size_t(image.width()), 0.0);
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < rgb.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = 0; x < rgb.width(); ++x) {
                if ((line[x] & 0xF0F0F0) != background)
                    profile[size_t(x)] += 1.0;
            }
        }
        return profile;
    }

    static double correlation(const std::vector<double>& a, const std::vector<double>& b)
    {
        const size_t n = std::min(a.size(), b.size());
        if (n < 2)
            return 0.0;
        double ma = 0, mb = 0;
        for (size_t i = 0; i < n; ++i) {
            ma += a[i];
            mb += b[i];
        }
        ma /= double(n);
        mb /= double(n);
        double sab = 0, saa = 0, sbb = 0;
        for (size_t i = 0; i < n; ++i) {
            sab += (a[i] - ma) * (b[i] - mb);
            saa += (a[i] - ma) * (a[i] - ma);
            sbb += (b[i] - mb) * (b[i] - mb);
        }
        return saa <= 0 || sbb <= 0 ? 0.0 : sab / std::sqrt(saa * sbb);
    }

    // A right-to-left row is the left-to-right one mirrored; one that looks like the
    // left-to-right row as it is has kept its text on the wrong side of its icon.
    void compareMirror(const QWidget* w, const QImage& rtl, const QImage& ltr, const QString& what)
    {
        const std::vector<double> a = inkProfile(rtl);
        std::vector<double> b = inkProfile(ltr);
        const double same = correlation(a, b);
        std::reverse(b.begin(), b.end());
        const double mirrored = correlation(a, b);
        if (same > 0.6 && same - mirrored > 0.3)
            fault(rules::mirrored, w,
                QStringLiteral("%1 is laid out as in left to right (%2 against %3 mirrored)")
                    .arg(what)
                    .arg(same, 0, 'f', 2)
                    .arg(mirrored, 0, 'f', 2));
    }

    void checkMirrored(QWidget* w)
    {
        // A list: a list view, or a table of one column that draws a list (so that its rows are
        // laid out without a step per row).
        auto* table = qobject_cast<QTableView*>(w);
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && isPopup(_window)) {
            checkPopupSides(view);
            return;
        }
        if (qobject_cast<QListView*>(w)
            || (table && table->model() && table->model()->columnCount(table->rootIndex()) == 1)) {
            checkRows(static_cast<QAbstractItemView*>(w));
            return;
        }
        // A row or tile of its own widgets: an icon beside a text.
        if (w->height() > 160 || w->width() > 900)
            return;
        bool icon = false, text = false;
        for (const QObject* child : w->children()) {
            const auto* label = qobject_cast<const QLabel*>(child);
            if (!label || !label->isVisible())
                continue;
            if (!label->pixmap().isNull())
                icon = true;
            else if (!label->text().isEmpty())
                text = true;
        }
        if (!icon || !text || w->layoutDirection() != Qt::RightToLeft)
            return;
        const QImage rtl = w->grab().toImage();
        const bool ownDirection = w->testAttribute(Qt::WA_SetLayoutDirection);
        w->setLayoutDirection(Qt::LeftToRight);
        if (w->layout())
            w->layout()->activate();
        const QImage ltr = w->grab().toImage();
        // Back to following its parent, as it did.
        if (ownDirection)
            w->setLayoutDirection(Qt::RightToLeft);
        else
            w->unsetLayoutDirection();
        if (w->layout())
            w->layout()->activate();
        compareMirror(w, rtl, ltr, QStringLiteral("the row"));
    }

    void checkRows(QAbstractItemView* view)
    {
        const auto* list = qobject_cast<const QListView*>(view);
        const int column = list ? list->modelColumn() : 0;
        QAbstractItemModel* model = view->model();
        QAbstractItemDelegate* delegate = view->itemDelegate();
        if (!model || !delegate || model->rowCount(view->rootIndex()) == 0
            || view->layoutDirection() != Qt::RightToLeft)
            return;
        const int rows = std::min(3, model->rowCount(view->rootIndex()));
        for (int r = 0; r < rows; ++r) {
            const QModelIndex index = model->index(r, column, view->rootIndex());
            const QRect place = view->visualRect(index);
            if (place.isEmpty())
                continue;
            const auto paint = [&](Qt::LayoutDirection direction) {
                QImage image(place.size(), QImage::Format_RGB32);
                image.fill(view->palette().color(QPalette::Base));
                QPainter painter(&image);
                QStyleOptionViewItem option;
                option.initFrom(view->viewport());
                option.rect = QRect(QPoint(0, 0), place.size());
                option.direction = direction;
                option.font = view->font();
                option.fontMetrics = QFontMetrics(view->font());
                option.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(16, 16);
                option.state |= QStyle::State_Enabled;
                option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
                option.widget = view;
                delegate->paint(&painter, option, index);
                return image;
            };
            compareMirror(
                view, paint(Qt::RightToLeft), paint(Qt::LeftToRight), QStringLiteral("row %1").arg(r));
        }
    }

    QWidget* _window;
    LayoutCheckOptions _options;
    std::vector<QWidget*> _shown;
    QImage _picture;
    QList<LayoutFault> _faults;
};

} // namespace

TextCatalogue::TextCatalogue(const QList<QPair<QString, QString>>& pairs)
{
    static const QRegularExpression slot(QStringLiteral("\\{\\d\\}"));
    QStringList enPatterns, arPatterns;
    const auto add = [](Side& side, QStringList& patterns, const QString& text) {
        const QString trimmed = text.trimmed();
        if (!trimmed.contains(slot)) {
            side.plain.insert(trimmed);
            return;
        }
        // A text with values: only one with enough words of its own is worth matching.
        QString literal = trimmed;
        if (literal.remove(slot).simplified().size() < 6)
            return;
        QString pattern;
        qsizetype from = 0;
        for (auto it = slot.globalMatch(trimmed); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            pattern += QRegularExpression::escape(trimmed.mid(from, m.capturedStart() - from))
                + QStringLiteral(".+");
            from = m.capturedEnd();
        }
        pattern += QRegularExpression::escape(trimmed.mid(from));
        patterns.append(pattern);
    };
    for (const auto& [en, ar] : pairs) {
        if (en.trimmed() == ar.trimmed())
            continue;
        add(_en, enPatterns, en);
        add(_ar, arPatterns, ar);
    }
    // A compiled pattern has room for some tens of thousands of units only.
    constexpr qsizetype perPattern = 48;
    const auto join = [](Side& side, const QStringList& patterns) {
        for (qsizetype at = 0; at < patterns.size(); at += perPattern) {
            const QStringList some = patterns.mid(at, perPattern);
            QRegularExpression any(QStringLiteral("\\A(?:") + some.join(u'|') + QStringLiteral(")\\z"));
            if (any.isValid()) {
                any.optimize();
                side.templates.append(any);
                continue;
            }
            for (const QString& one : some)
                side.templates.append(
                    QRegularExpression(QStringLiteral("\\A") + one + QStringLiteral("\\z")));
        }
    };
    join(_en, enPatterns);
    join(_ar, arPatterns);
}

bool TextCatalogue::holds(const Side& side, const QString& text)
{
    if (side.plain.contains(text))
        return true;
    for (const QRegularExpression& pattern : side.templates) {
        if (pattern.match(text).hasMatch())
            return true;
    }
    return false;
}

bool TextCatalogue::isEnglishText(const QString& text) const
{
    return holds(_en, text) && !holds(_ar, text);
}

bool TextCatalogue::isArabicText(const QString& text) const
{
    return holds(_ar, text) && !holds(_en, text);
}

double contrastRatio(const QColor& a, const QColor& b)
{
    return quv::contrast(a, b);
}

QList<LayoutFault> checkWindow(QWidget* window, const LayoutCheckOptions& options)
{
    return WindowCheck(window, options).run();
}

QList<LayoutFault> checkLayout(const LayoutCheckOptions& options)
{
    QList<LayoutFault> faults;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || qobject_cast<QMenu*>(top) || top->windowType() == Qt::ToolTip)
            continue;
        faults += checkWindow(top, options);
    }
    return faults;
}

} // namespace tavlo::shots
