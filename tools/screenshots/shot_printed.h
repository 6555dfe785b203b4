#pragma once

#include <QImage>

namespace tavlo::shots {

// Saves the sale open in the invoice editor with "save and print" and gives back what the print
// would put on paper: the program's own receipt layout (roll or A4, as the print settings say)
// drawn at the print preview's resolution, the pages one under the other on white. Null, with
// the reason on stderr, when the sale was not saved or the drawing failed.
QImage saveAndDrawSale();

} // namespace tavlo::shots
