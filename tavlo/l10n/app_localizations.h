#pragma once

#include <QString>

#include <memory>

namespace tavlo {

// The catalogue of interface texts that live in one place, one implementation per language
// (`LAr`, `LEn`). It is also the language token that other text tables take to pick a side.
class L {
public:
    virtual ~L() = default;

    // "ar" or "en".
    const QString& localeCode() const { return _localeCode; }
    bool isEnglish() const { return _localeCode == QLatin1String("en"); }

protected:
    explicit L(QString localeCode) : _localeCode(std::move(localeCode)) { }

private:
    QString _localeCode;
};

} // namespace tavlo
