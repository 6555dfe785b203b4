#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

namespace tavlo {

// The fold state of one page: its scope key (the middle part of its sections' stored keys), how
// many fold-alls it has seen, the state the last one gave, and what the user toggled since.
// Nothing here is stored: leaving the page forgets it. UI thread only.
class FoldController : public QObject {
    Q_OBJECT
public:
    explicit FoldController(QString scope, bool allOpen = false, QObject* parent = nullptr);

    const QString& scope() const { return _scope; }
    int generation() const { return _generation; }
    // Before the first fold-all it only decides what the fold-all button offers.
    bool allOpen() const { return _allOpen; }

    // The state the user last toggled the section to since the last fold-all.
    std::optional<bool> remembered(const QString& sectionKey) const;
    void remember(const QString& sectionKey, bool open);
    const QHash<QString, bool>& rememberedAll() const { return _remembered; }

    // Folds or opens every section of the page: forgets the toggles, counts the fold-all and
    // notifies.
    void setAll(bool open);

signals:
    void changed();

private:
    QString _scope;
    int _generation = 0;
    bool _allOpen;
    QHash<QString, bool> _remembered;
};

} // namespace tavlo
