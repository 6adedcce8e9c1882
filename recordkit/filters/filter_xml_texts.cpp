#include "filters/filter_xml_texts.h"

#include <platform/bstring.h>

#include <cwchar>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace recordkit {

namespace filter_xml {

namespace {

constexpr const wchar_t* kSearchOrderTexts[] = {L"ovixSearchOrderSpatial",
                                                L"ovixSearchOrderAttribute"};

constexpr const wchar_t* kSpatialRelTexts[] = {L"ovixSpatialRelUndefined",
                                               L"ovixSpatialRelIntersects",
                                               L"ovixSpatialRelEnvelopeIntersects",
                                               L"ovixSpatialRelIndexIntersects",
                                               L"ovixSpatialRelTouches",
                                               L"ovixSpatialRelOverlaps",
                                               L"ovixSpatialRelCrosses",
                                               L"ovixSpatialRelWithin",
                                               L"ovixSpatialRelContains",
                                               L"ovixSpatialRelRelation"};

template <size_t N>
BSTR TextOfValue(const wchar_t* const (&texts)[N], int32_t value) {
  if (value >= 0 && static_cast<size_t>(value) < N) return SysAllocString(texts[value]);
  return SysAllocString(std::to_wstring(value).c_str());
}

// The value named by the text, or the number the text holds; 0 for anything else.
template <size_t N>
int32_t ValueOfText(const wchar_t* const (&texts)[N], BSTR text) {
  if (!text || !*text) return 0;
  for (size_t i = 0; i < N; ++i) {
    if (std::wcscmp(text, texts[i]) == 0) return static_cast<int32_t>(i);
  }
  wchar_t* end = nullptr;
  long long number = std::wcstoll(text, &end, 10);
  if (end && *end == L'\0' && end != text && number >= INT32_MIN && number <= INT32_MAX) {
    return static_cast<int32_t>(number);
  }
  return 0;
}

}  // namespace

BSTR Name(const wchar_t* text) {
  static std::mutex lock;
  static std::map<std::wstring, BString> names;
  std::lock_guard<std::mutex> guard(lock);
  auto [entry, added] = names.try_emplace(text);
  if (added) entry->second = BString(text);
  return entry->second.get();
}

BSTR ConvertSearchOrderToXMLString(ovixSearchOrder order) {
  return TextOfValue(kSearchOrderTexts, order);
}

BSTR ConvertSpatialRelEnumToXMLString(ovixSpatialRelEnum relation) {
  return TextOfValue(kSpatialRelTexts, relation);
}

ovixSearchOrder ConvertXMLStringToSearchOrder(BSTR text) {
  return static_cast<ovixSearchOrder>(ValueOfText(kSearchOrderTexts, text));
}

ovixSpatialRelEnum ConvertXMLStringToSpatialRelEnum(BSTR text) {
  return static_cast<ovixSpatialRelEnum>(ValueOfText(kSpatialRelTexts, text));
}

}  // namespace filter_xml

}  // namespace recordkit
