#include "indexes/functional_index.h"

namespace folderstore {

void ParseFunctionalIndex(const String& text, String& function, String& field) {
  const int open = text.Find(L'(');
  if (open < 0) {
    function = String();
    field = text;
    return;
  }
  function = text.Left(open);
  const int close = text.ReverseFind(L')');
  field = close > open ? text.Mid(open + 1, close - open - 1) : text.Mid(open + 1);
}

}  // namespace folderstore
