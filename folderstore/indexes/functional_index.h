// ParseFunctionalIndex: an index field may be stored as a function applied to a table field, such
// as LOWER(NAME) for a case-insensitive index. The parts are split once here for every index class
// and the index manager.
#pragma once
#include <zyqcore/string.h>

namespace folderstore {

// Splits a stored index field name: without "(" the function is empty and the field is the whole
// text; otherwise the function is the text before the first "(" and the field the text between
// it and the last ")" (the rest of the text when there is no ")" after it).
void ParseFunctionalIndex(const String& text, String& function, String& field);

}  // namespace folderstore
