#pragma once

#include "tavlo/db/ledger_types.h"
#include "tavlo/ui/list_page.h"

#include <QMap>
#include <QPointer>
#include <QString>

#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;
class QVBoxLayout;

namespace tavlo {

class FoldSection;
class L;
struct PayMethodAdd;

// The pay and delivery methods: the country whose usual methods one button adds, one foldable
// section per kind with a switch per method, and the dialog that adds a method. Nothing is
// deleted or renamed here: a method leaves use by its switch. The list follows the live methods;
// database errors go to the application's error bar. UI thread only.
class PayMethodsPage : public ListPage {
    Q_OBJECT
public:
    // One of a country's usual methods.
    struct DefaultMethod {
        QString aNa;
        QString eNa;
        int tp = 0;
    };

    explicit PayMethodsPage(QWidget* parent = nullptr);

    // Pushes the page on the navigator above `from`; nothing without one.
    static void open(QWidget* from);

    // The usual methods of the setting "country"; a value without its own list takes the list of "".
    static std::vector<DefaultMethod> defaultsFor(const QString& country);
    // The name of the country the setting names: Syria for "SY", Saudi Arabia for "SA", else Other.
    static QString countryName(const L& l, const QString& country);
    // A section's title for a kind code.
    static QString kindTitle(const L& l, int tp);
    // The kinds that get a section: 37, 27 and 7, then every other kind in the order of its first
    // method.
    static std::vector<int> sectionKinds(const std::vector<db::PayMethod>& methods);

    const std::vector<db::PayMethod>& methods() const { return _methods; }
    QComboBox* countryField() const { return _country; }
    QPushButton* defaultsButton() const { return _defaults; }
    // The sections in the order shown.
    QList<FoldSection*> sections() const;
    FoldSection* section(int tp) const { return _sections.value(tp); }
    // The switch of the method `natId`, null when it is not listed.
    QCheckBox* switchOf(qint64 natId) const;

protected:
    void load() override;
    void addClicked() override;

private:
    void _take(const std::vector<db::PayMethod>& rows);
    void _renderCountry();
    void _insertDefaults(std::vector<DefaultMethod> rest);

    QComboBox* _country = nullptr;
    QPushButton* _defaults = nullptr;
    QVBoxLayout* _sectionColumn = nullptr;
    QMap<int, FoldSection*> _sections;
    QMap<int, QVBoxLayout*> _rows;
    std::vector<int> _order;
    std::vector<db::PayMethod> _methods;

private:
    void _setActive(qint64 natId, bool on);

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    // Opens the add dialog and saves its answer.
    void _add();
    void _apply(const PayMethodAdd& add);
    // Adds the country's usual methods whose Arabic names are not taken yet.
    void _addDefaults();
};

} // namespace tavlo
