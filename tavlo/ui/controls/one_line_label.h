#pragma once

#include "quv_ui/src/line_label.h"

namespace tavlo {

// A label of one line that, when it gets less room than its text needs, cuts the text with an
// ellipsis at its end; text() keeps the whole text. The kit's line label under the name the
// shared controls use.
class OneLineLabel : public quv::QuvLineLabel {
    Q_OBJECT
public:
    using quv::QuvLineLabel::QuvLineLabel;
};

} // namespace tavlo
