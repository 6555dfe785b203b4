#pragma once

class QScrollArea;

namespace tavlo {

// A scroll area in a dialog as high as its content, up to `most`, beyond which it scrolls; the
// dialog grows or shrinks to it when shown. A scroll area keeps the size its content had when it
// was set, so content that arrives later (an answer, a redrawn list) would otherwise show in a
// strip of two lines.
void fitScrollToContent(QScrollArea* area, int most);

} // namespace tavlo
