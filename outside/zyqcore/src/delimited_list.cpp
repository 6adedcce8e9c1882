#include <zyqcore/delimited_list.h>

DelimitedList::DelimitedList(const wchar_t* text, wchar_t delimiter, bool trim) {
  if (!text || !*text) return;
  const wchar_t* start = text;
  for (const wchar_t* p = text;; ++p) {
    if (*p == delimiter || *p == L'\0') {
      String item(start, static_cast<int>(p - start));
      if (p == start) item = L"";
      if (trim) item.Trim();
      items_.Insert(item);
      if (*p == L'\0') break;
      start = p + 1;
    }
  }
}
