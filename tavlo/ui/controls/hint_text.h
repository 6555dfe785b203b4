#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QToolButton;
class QFrame;

namespace tavlo {

class L;

// A line of guidance text. When the short-text catalogue holds a longer explanation for it, a
// toggle under it ("How?" for a hint, "Details" otherwise) unfolds and folds that explanation.
class HintText : public QWidget {
    Q_OBJECT
public:
    HintText(const L* l, const QString& text, const QString& shortKey = {}, QWidget* parent = nullptr,
        std::optional<QFont> style = std::nullopt, std::optional<Qt::Alignment> textAlign = std::nullopt);

    QString text() const { return _text; }
    QString longText() const { return _longText; }
    bool hasToggle() const { return _toggle != nullptr; }
    QString toggleLabel() const { return _toggleLabel; }
    bool isOpen() const { return _open; }
    // As a tap on the toggle.
    void toggle();

private:
    QString _text;
    QString _longText;
    QString _toggleLabel;
    bool _open = false;
    QToolButton* _toggle = nullptr;
    QLabel* _long = nullptr;
};

} // namespace tavlo
