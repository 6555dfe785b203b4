#pragma once

#include "tavlo/ui/page.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QToolButton;
class QVBoxLayout;

namespace quv {
class QuvAppBar;
}

namespace tavlo {

class FoldController;
class FoldHost;
class FoldSection;
class L;
class Settings;
class TodayCard;

// Home: the shop's name, the today card and the rates card when their settings are on, and five
// foldable sections of tiles, each tile opening one page. It follows the lists of stores and of
// transfers (the transfers tile shows only with more than one store, with the number still on the
// way as its badge) and redraws on every settings notice; a different database object brings new
// streams. The sections' fold state lives in the scope "dashboard", all open at first.
class DashboardPage : public Page {
    Q_OBJECT
public:
    // A tile's icon (a code point of the icon font) and category colour 0..9.
    struct Job {
        char32_t icon = 0;
        int colour = 0;
    };
    struct Tile {
        QString id;
        QString label;
        Job job;
        // Makes the page to open.
        std::function<QWidget*(QWidget* parent)> page;
        // When set, takes the place of `page`: yields the page, or null for nothing to open.
        std::function<QFuture<QWidget*>(QWidget* context)> opener;
        int badge = 0;
    };
    struct Section {
        QString key;
        QString title;
        QList<Tile> tiles;
    };

    explicit DashboardPage(QWidget* parent = nullptr);

    // The five sections in their order, for the settings and lists given.
    static QList<Section> sections(
        const L& l, const Settings& settings, bool multiStore, int pendingTransfers);

    bool multiStore() const { return _multiStore; }
    int pendingTransfers() const { return _pending; }
    QString title() const;
    // As a tap on the tile with this id (nothing for an id not on the screen now).
    void openTile(const QString& id);
    // As a tap on the appearance button.
    void openTheme();

    quv::QuvAppBar* appBar() const { return _bar; }
    QToolButton* themeButton() const { return _theme; }
    TodayCard* todayCard() const { return _today; }
    QWidget* ratesCard() const { return _rates; }
    FoldController* foldController() const;
    QList<FoldSection*> foldSections() const;
    // How many times the sections were drawn.
    int builds() const { return _builds; }

protected:
    void load() override;

private:
    void _build();
    QWidget* _tile(const Tile& tile);
    void _setLists(std::optional<bool> multiStore, std::optional<int> pending);

    bool _multiStore = false;
    int _pending = 0;
    int _builds = 0;
    QList<Section> _shown;
    FoldHost* _fold;
    quv::QuvAppBar* _bar;
    QToolButton* _theme;
    TodayCard* _today;
    QWidget* _rates;
    QWidget* _todayGap;
    QVBoxLayout* _sectionColumn;
};

} // namespace tavlo
