#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quv {

// The system-bar look that goes with a palette (status bar above, navigation bar below).
struct QuvBarStyle {
    enum class Brightness { Light, Dark };
    QColor statusBarColour;
    Brightness statusBarBrightness = Brightness::Dark;
    Brightness statusBarIconBrightness = Brightness::Light;
    QColor navigationBarColour;
    Brightness navigationBarIconBrightness = Brightness::Dark;
    std::optional<QColor> navigationBarDividerColour;

    bool operator==(const QuvBarStyle&) const = default;
};

// One of the seven constant palettes. Each exists once, so palettes compare by identity.
class QuvPalette {
public:
    const QString id;
    const QColor bg;
    const QColor coat;
    const QColor coatShade;
    const QColor line;
    const QColor lineStrong;
    const QColor ink;
    const QColor muted;
    const QColor sub;
    const QColor accent;
    const QColor accentDeep;
    const QColor accentSoft;
    const QColor deep;
    const QColor deeper;
    const QColor onDeep;
    const QColor bandLine;
    const QColor onAccent;
    const QColor shadow;
    const bool dark;

    QuvPalette(const QuvPalette&) = delete;
    QuvPalette& operator=(const QuvPalette&) = delete;

    // The band is light (only "white"): dark content and dark status-bar icons on it.
    bool lightBand() const;

    // A colour chosen for light backgrounds, turned into its counterpart on this palette.
    QColor mean(const QColor& colour) const;

    // `text` darkened (lightened on a dark palette) just enough to read at 4.5:1 on both the page
    // and the cards, the two grounds texts stand on.
    QColor legible(const QColor& text) const;

    static const QuvPalette& teal();
    static const QuvPalette& navy();
    static const QuvPalette& blue();
    static const QuvPalette& white();
    static const QuvPalette& plum();
    static const QuvPalette& sand();
    static const QuvPalette& night();

    // teal, navy, blue, white, plum, sand, night.
    static const QList<const QuvPalette*>& all();

    // The process-wide remap cache: palette id + "/m" -> (ARGB -> remapped ARGB).
    static const QHash<QString, QHash<QRgb, QRgb>>& cache() { return _cache(); }

    struct Values {
        QRgb bg, coat, coatShade, line, lineStrong, ink, muted, sub, accent, accentDeep, accentSoft, deep,
            deeper, onDeep, bandLine, onAccent, shadow;
    };

private:
    QuvPalette(QString id, const Values& v, bool dark);

    QHash<QRgb, QRgb>& _meant() const;
    static QHash<QString, QHash<QRgb, QRgb>>& _cache();
    static QColor _tone(const QColor& colour);
};

// The semantic colours; one set for light palettes and one for dark ones.
struct Meaning {
    QColor danger;
    QColor dangerSoft;
    QColor amber;
    QColor amberSoft;

    static const Meaning& light();
    static const Meaning& dark();
};

// An observable palette: tells its listeners when it is set to a different palette.
class QuvPaletteValue : public QObject {
    Q_OBJECT
public:
    explicit QuvPaletteValue(const QuvPalette& initial)
        : _value(&initial)
    {
    }
    const QuvPalette& value() const { return *_value; }
    void setValue(const QuvPalette& palette);

signals:
    void valueChanged(const quv::QuvPalette* palette);

private:
    const QuvPalette* _value;
};

// The current palette of the process and its change notice. UI thread only.
class QuvTheme {
public:
    using BarHook = std::function<std::optional<QuvBarStyle>(const QuvBarStyle&)>;

    static const QuvPalette& p();
    // Makes `palette` current; listeners of `changed` already see it as `p()`.
    static void use(const QuvPalette& palette);
    // The palette with exactly this id, else `appDefault()`.
    static const QuvPalette& byId(const QString& id);
    static QuvPaletteValue& changed();

    static const QuvPalette& appDefault();
    static void setAppDefault(const QuvPalette& palette);

    // An empty hook removes it.
    static void setBarHook(BarHook hook);
    static bool hasBarHook();
    // The system-bar style of the current palette, after the hook.
    static QuvBarStyle bars();
};

// The current palette's colours, read at each call.
struct C {
    static const QColor& bg() { return QuvTheme::p().bg; }
    static const QColor& coat() { return QuvTheme::p().coat; }
    static const QColor& coatShade() { return QuvTheme::p().coatShade; }
    static const QColor& line() { return QuvTheme::p().line; }
    static const QColor& lineStrong() { return QuvTheme::p().lineStrong; }
    static const QColor& ink() { return QuvTheme::p().ink; }
    static const QColor& muted() { return QuvTheme::p().muted; }
    static const QColor& sub() { return QuvTheme::p().sub; }
    static const QColor& accent() { return QuvTheme::p().accent; }
    static const QColor& accentDeep() { return QuvTheme::p().accentDeep; }
    static const QColor& accentSoft() { return QuvTheme::p().accentSoft; }
    static const QColor& onAccent() { return QuvTheme::p().onAccent; }
    static const QColor& deep() { return QuvTheme::p().deep; }
    static const QColor& deeper() { return QuvTheme::p().deeper; }
    static const QColor& onDeep() { return QuvTheme::p().onDeep; }
    static const QColor& bandLine() { return QuvTheme::p().bandLine; }
    static const QColor& shadow() { return QuvTheme::p().shadow; }

    // The snack-bar background.
    static QColor toast();

    static const QColor& danger() { return _m().danger; }
    static const QColor& dangerSoft() { return _m().dangerSoft; }
    static const QColor& amber() { return _m().amber; }
    static const QColor& amberSoft() { return _m().amberSoft; }

    static QColor mean(const QColor& colour) { return QuvTheme::p().mean(colour); }
    static QColor legible(const QColor& text) { return QuvTheme::p().legible(text); }

private:
    static const Meaning& _m();
};

// The ten category colours; an index outside 0..9 counts as 0.
struct PicColors {
    static constexpr int count = 10;
    // The table colour, as it stands.
    static QColor base(int i);
    // The table colour for the current palette (remapped on a dark one).
    static QColor of(int i);
};

struct Cat {
    // The soft tint of a category colour, for the fill behind it.
    static QColor soft(int i);
    // The category colour for text on its soft tint: the same hue, as dark (or, on a dark palette,
    // as light) as reading it at 4.5:1 needs.
    static QColor ink(int i);
};

} // namespace quv
