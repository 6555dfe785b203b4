#pragma once

#include "tavlo/db/ledger_types.h"

#include <QFont>
#include <QPalette>
#include <QWidget>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;

namespace tavlo {

using OnCurrency = std::function<void(const db::Currency&)>;

// The full-width currency field over the live currencies, read each time it is set up (first
// shown, or given a new id). Until they come, and with fewer than two, it shows nothing.
class CurrencyField : public QWidget {
    Q_OBJECT
public:
    CurrencyField(qint64 cid, OnCurrency onChanged, QWidget* parent = nullptr);

    // The caller's rebuild: reads the currencies again and shows `cid`.
    void setCid(qint64 cid);

    QComboBox* combo() const { return _combo; }
    const std::vector<db::Currency>& currencies() const { return _currencies; }
    // The CID shown; 0 while nothing is.
    qint64 shownCid() const;
    // The shown currency is not the main one.
    bool tinted() const { return _tinted; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _load();
    void _apply(std::vector<db::Currency> rows);

    qint64 _cid;
    OnCurrency _onChanged;
    std::vector<db::Currency> _currencies;
    QLabel* _caption;
    QComboBox* _combo;
    bool _tinted = false;
    bool _loadedOnce = false;
    int _loads = 0;
};

// The compact currency picker of title bars and rows, over the currencies the caller gives. A
// tinted picker marks a foreign choice with the foreign colours.
class CurrencyDropdown : public QWidget {
    Q_OBJECT
public:
    CurrencyDropdown(std::vector<db::Currency> currencies, qint64 cid, OnCurrency onChanged,
        bool tinted = false, QWidget* parent = nullptr);

    // The caller's rebuild.
    void update(std::vector<db::Currency> currencies, qint64 cid);

    QComboBox* combo() const { return _combo; }
    qint64 shownCid() const;
    // The foreign marking shows.
    bool marked() const { return _marked; }

private:
    void _refresh();

    std::vector<db::Currency> _currencies;
    qint64 _cid;
    OnCurrency _onChanged;
    bool _tinted;
    bool _marked = false;
    QWidget* _box;
    QComboBox* _combo;
    QFont _plainFont;
    QPalette _plainPalette;
};

} // namespace tavlo
