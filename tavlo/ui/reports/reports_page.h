#pragma once

#include "tavlo/ui/page.h"

#include <QList>
#include <QString>

namespace quv {
class QuvAppBar;
}

namespace tavlo {

class FoldHost;
class L;

// The reports menu: every report in three foldable sections ("sales", "stock", "accounts") under
// the fold scope "reports"; a tap on an entry opens its report.
class ReportsPage : public Page {
    Q_OBJECT
public:
    struct Entry {
        QString id;
        QString label;
        char32_t icon;
        bool mirrored = false;
    };
    struct Section {
        QString key;
        QString title;
        QList<Entry> entries;
    };

    explicit ReportsPage(QWidget* parent = nullptr);

    // The menu in the language of `l`, in its fixed order.
    static QList<Section> sections(const L& l);
    // As a tap on the entry: pushes its report.
    void open(const QString& entryId);

    FoldHost* foldHost() const { return _fold; }
    quv::QuvAppBar* appBar() const { return _bar; }

private:
    FoldHost* _fold;
    quv::QuvAppBar* _bar;
};

} // namespace tavlo
