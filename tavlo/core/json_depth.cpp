/*
 * Walks a JSON text once, byte by byte, keeping only a nesting depth, a value count and two string
 * flags, and stops at the first limit that is passed.
 */
#include "tavlo/core/json_depth.h"

namespace tavlo {

JsonShape jsonShape(std::string_view text, int maxDepth, std::int64_t maxValues)
{
    int depth = 0;
    // Starts at one for the outermost value; each opening and each comma outside a string then
    // adds one, so [1,2] counts 3 and an empty [] counts 2.
    std::int64_t values = 1;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // The character after a backslash is passed over whatever it is, so \" does not end
            // the string, and in \\" the quote does.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > maxDepth)
                return JsonShape::tooDeep;
            if (++values > maxValues)
                return JsonShape::tooMany;
            break;
        case ']':
        case '}':
            --depth;
            break;
        case ',':
            if (++values > maxValues)
                return JsonShape::tooMany;
            break;
        default:
            break;
        }
    }
    return JsonShape::fits;
}

} // namespace tavlo
