#pragma once

#include <QString>

#include <array>

namespace tavlo {

class L;
class Settings;

// The texts of the printing and tax fields of the settings page, kept for the page's life: the
// sections' fields start from them and write every edit back, so a stored value clamped or
// replaced by its fallback still shows what was typed.
class SettingsFieldTexts {
public:
    // As `settings` holds them now; the first footer line, unset, is the thanks of `l`.
    void takeFrom(const Settings& settings, const L& l);

    QString header(int n) const { return _header.at(n - 1); }
    void setHeader(int n, const QString& text) { _header.at(n - 1) = text; }
    QString footer(int n) const { return _footer.at(n - 1); }
    void setFooter(int n, const QString& text) { _footer.at(n - 1) = text; }
    QString saleTax() const { return _saleTax; }
    void setSaleTax(const QString& text) { _saleTax = text; }
    QString buyTax() const { return _buyTax; }
    void setBuyTax(const QString& text) { _buyTax = text; }
    // side: "left", "right" or "top".
    QString margin(const QString& side) const;
    void setMargin(const QString& side, const QString& text);
    QString cutFeed() const { return _cutFeed; }
    void setCutFeed(const QString& text) { _cutFeed = text; }
    QString a4Margin() const { return _a4Margin; }
    void setA4Margin(const QString& text) { _a4Margin = text; }

    // The number a number field stores for `text`: what `Fmt::parse` reads, else `fallback`.
    static double numberOr(const QString& text, double fallback);

private:
    std::array<QString, 3> _header;
    std::array<QString, 2> _footer;
    QString _saleTax;
    QString _buyTax;
    QString _marginL;
    QString _marginR;
    QString _marginTop;
    QString _cutFeed;
    QString _a4Margin;
};

} // namespace tavlo
