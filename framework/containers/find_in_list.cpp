#include <framework/find_in_list.h>

#include <platform/text.h>

namespace framework {

int FindInList(const StringArray& list, const String& text) {
  if (text.IsNull()) return -1;
  for (int i = 0; i < list.GetCount(); ++i) {
    const String& item = list[i];
    if (!item.IsNull() && _wcsicmp(item.c_str(), text.c_str()) == 0) return i;
  }
  return -1;
}

}  // namespace framework
