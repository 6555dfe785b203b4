#pragma once

#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QSet>
#include <QString>

#include <memory>

class QColor;
class QWidget;

namespace tavlo::shots {

// One layout fault: which rule, on which widget (its object name, else its class), and what was
// measured.
struct LayoutFault {
    QString rule;
    QString widget;
    QString detail;
};

// The program's texts in both languages, to tell a text shown in the wrong language.
class TextCatalogue {
public:
    // Pairs of (English, Arabic); "{0}" marks where a value goes.
    explicit TextCatalogue(const QList<QPair<QString, QString>>& pairs);
    // Whether `text` is one of the catalogue's texts in that language and not in the other.
    bool isEnglishText(const QString& text) const;
    bool isArabicText(const QString& text) const;

private:
    struct Side {
        QSet<QString> plain;
        // The texts with values, a few dozen to a pattern: each tried on its own cost a fortieth
        // of the whole check.
        QList<QRegularExpression> templates;
    };
    static bool holds(const Side& side, const QString& text);
    Side _en, _ar;
};

struct LayoutCheckOptions {
    // Whether the program runs in Arabic: right to left, and Latin-only texts count as untranslated.
    bool arabic = true;
    // Touch screens want tap targets of at least 40 x 40.
    bool touch = false;
    // Without a catalogue no text counts as untranslated.
    std::shared_ptr<const TextCatalogue> catalogue;
};

// The rules, by the names the faults carry.
namespace rules {
inline constexpr char clipped[] = "clipped";
inline constexpr char overlap[] = "overlap";
inline constexpr char covered[] = "covered";
inline constexpr char cutText[] = "cut-text";
inline constexpr char mirrored[] = "mirrored";
inline constexpr char contrast[] = "contrast";
inline constexpr char smallTarget[] = "small-target";
inline constexpr char language[] = "language";
inline constexpr char cramped[] = "cramped";
inline constexpr char buttonOrder[] = "button-order";
inline constexpr char cutFigure[] = "cut-figure";
} // namespace rules

// Walks every visible top-level window and its visible widgets and reports what a person would
// see as broken: a widget cut off where it cannot be scrolled to, interactive widgets on top of
// each other, a floating button something else covers, a text that does not fit, a row whose
// text sits on the wrong side of its icon in right to left, text too faint to read, tap targets
// too small for a finger, texts in the other language, a control drawn over a text, and a dialog
// that scrolls its content while the screen has room for the whole of it, and a dialog whose
// cancel and main buttons stand in another order than a standard button box puts them. A popup
// list (a combo box's, open) is walked as a window of its own: an entry its list cuts, a list
// that scrolls while the screen has room for it, an entry in the other language, and in right
// to left an entry that starts at the left. A figure in a table (an amount, a count) is never cut:
// its cell is as wide as its item delegate's size hint asks and lies wholly inside what the window
// shows of it, scrolled or not. The windows must be shown and laid out.
QList<LayoutFault> checkLayout(const LayoutCheckOptions& options);

// The same over one window only (for tests of single widgets).
QList<LayoutFault> checkWindow(QWidget* window, const LayoutCheckOptions& options);

// WCAG contrast ratio of two colours (1 to 21).
double contrastRatio(const QColor& a, const QColor& b);

} // namespace tavlo::shots
