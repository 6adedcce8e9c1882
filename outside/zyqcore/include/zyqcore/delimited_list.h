// DelimitedList: the items of a text between delimiters.
#pragma once
#include <zyqcore/api.h>
#include <zyqcore/string.h>

// The items of a text between delimiters, in order. An empty or null text has no items; two
// delimiters in a row give an empty item. With `trim`, white space around each item is removed.
class ZYQ_API DelimitedList {
 public:
  DelimitedList(const wchar_t* text, wchar_t delimiter, bool trim);

  int GetCount() const { return items_.GetCount(); }
  const String& operator[](int index) const { return items_[index]; }
  const StringArray& GetItems() const { return items_; }

 private:
  StringArray items_;
};
