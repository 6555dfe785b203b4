#pragma once

#include <QLabel>
#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace tavlo {

// Marks where a section starts in a flat list of controls handed to `foldSections`. On its own it
// shows its title as plain text.
class FoldHeading : public QLabel {
    Q_OBJECT
public:
    FoldHeading(
        const QString& title, const QString& sectionKey, char32_t icon = 0, QWidget* parent = nullptr);

    const QString& title() const { return _title; }
    const QString& sectionKey() const { return _sectionKey; }
    char32_t icon() const { return _icon; }

private:
    QString _title;
    QString _sectionKey;
    char32_t _icon;
};

// May replace a section's body: (section key, gathered controls) -> the body.
using FoldBodyOf = std::function<QList<QWidget*>(const QString& sectionKey, const QList<QWidget*>& controls)>;

// Cuts `controls` into one persisted card section per heading, closed at first: the controls
// before the first heading stay as they are; each heading takes the controls up to the next. The
// headings are used up (deleted), as are parentless controls that `bodyOf` leaves out. A
// section's object name is "fold:" + its key.
QList<QWidget*> foldSections(const QList<QWidget*>& controls, const FoldBodyOf& bodyOf = {});

} // namespace tavlo
