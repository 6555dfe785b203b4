#pragma once

#include "tavlo/services/scale.h"

#include <QDialog>
#include <QString>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tavlo {

class L;

// What the pattern editor was closed with and, for a save, the pattern to store.
struct ScalePatternEdit {
    enum class Action { none, remove, save };
    Action action = Action::none;
    ScalePattern pattern;
};

// The editor of one weighing-label pattern, or of a new one when `pattern` is none. Every change of
// a field checks the entered pattern again: its problems are listed under the fields, and Save is
// offered only while there is none. An emptied number field (or one that is not a whole number)
// counts as a new pattern's start value, for the checks and on save. "Delete" is offered for an
// existing pattern only and asks nothing further; Cancel, Esc and a tap beside the dialog are no
// answer.
class ScalePatternDialog : public QDialog {
    Q_OBJECT
public:
    ScalePatternDialog(const L& l, const std::optional<ScalePattern>& pattern, QWidget* parent = nullptr);

    // The start values of a new pattern: the weight label without a name.
    static ScalePattern startValues();

    ScalePatternEdit answer() const;
    // The pattern the fields make now (the names and the prefix trimmed, the decimals clamped to
    // 0..6), as a save would store it.
    ScalePattern entered() const;
    // The problem sentences listed now.
    QStringList problemTexts() const { return _problemTexts; }

    QLineEdit* field(const QString& key) const;
    QPushButton* saveButton() const { return _save; }

private:
    // The pattern as the checks see it: the prefix as typed.
    ScalePattern _checked() const;
    void _follow();
    void _close(ScalePatternEdit::Action action);
    QLineEdit* _numberField(const QString& key, int value);
    // As tall as the content asks, within the screen's free area (the content scrolls beyond).
    void _fitHeight();

    const L& _l;
    ScalePatternEdit::Action _action = ScalePatternEdit::Action::none;
    QLineEdit* _name = nullptr;
    QCheckBox* _enabled = nullptr;
    QLineEdit* _prefix = nullptr;
    QLineEdit* _length = nullptr;
    QComboBox* _mode = nullptr;
    QLineEdit* _codeStart = nullptr;
    QLineEdit* _codeLen = nullptr;
    QLineEdit* _valueStart = nullptr;
    QLineEdit* _valueLen = nullptr;
    QLineEdit* _decimals = nullptr;
    QComboBox* _matchBy = nullptr;
    QCheckBox* _trimZeros = nullptr;
    QScrollArea* _scroll = nullptr;
    QVBoxLayout* _problems = nullptr;
    QStringList _problemTexts;
    QPushButton* _save = nullptr;
};

} // namespace tavlo
