// Case-insensitive search in a string array.
#pragma once
#include <zyqcore/string.h>

namespace framework {

// The position of the first element equal to `text` without regard to case, or -1. A null element
// or a null text never matches.
int FindInList(const StringArray& list, const String& text);

}  // namespace framework
