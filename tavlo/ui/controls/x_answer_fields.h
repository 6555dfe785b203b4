#pragma once

#include "tavlo/db/item_view.h"
#include "tavlo/db/x_answer.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace tavlo {

class L;

// The answers of one document line to its item's attributes: per attribute, in the order given, a
// drop-down of its choices (a choice list) or a text field (text and number). Every change writes
// the new answer into `answers` at once, under the attribute's id (replacing the one there, else
// appended), then calls `onChange`. It checks nothing: whether the required ones are answered is
// the save's concern. `answers` belongs to the owner and must outlive the fields.
class XAnswerFields : public QWidget {
    Q_OBJECT
public:
    XAnswerFields(const L* l, std::vector<db::XCenterDef> defs, std::vector<db::XAnswer>& answers,
        std::function<void()> onChange, QWidget* parent = nullptr);

    // The field label of an attribute: its Arabic name, with " *" when it is required.
    static QString labelOf(const db::XCenter& attribute);

private:
    const db::XAnswer* _answerOf(qint64 id) const;
    void _store(db::XAnswer answer);

    std::vector<db::XAnswer>& _answers;
    std::function<void()> _onChange;
};

} // namespace tavlo
