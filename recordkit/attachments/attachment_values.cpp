#include "attachments/attachment_values.h"

#include <cwchar>
#include <string>
#include <utility>

namespace recordkit {

namespace attachments {

namespace {
constexpr const wchar_t* kEmbeddedText = L"ovixTransportTypeEmbedded";
constexpr const wchar_t* kUrlText = L"ovixTransportTypeUrl";
}  // namespace

BSTR ConvertTransportTypeToXMLString(ovixTransportType type) {
  if (type == ovixTransportTypeEmbedded) return SysAllocString(kEmbeddedText);
  if (type == ovixTransportTypeUrl) return SysAllocString(kUrlText);
  return SysAllocString(std::to_wstring(static_cast<int32_t>(type)).c_str());
}

ovixTransportType ConvertXMLStringToTransportType(BSTR text) {
  if (!text || !*text) return ovixTransportTypeEmbedded;
  if (std::wcscmp(text, kUrlText) == 0) return ovixTransportTypeUrl;
  if (std::wcscmp(text, kEmbeddedText) == 0) return ovixTransportTypeEmbedded;
  wchar_t* end = nullptr;
  long long number = std::wcstoll(text, &end, 10);
  if (end && *end == L'\0' && end != text && number >= INT32_MIN && number <= INT32_MAX) {
    return static_cast<ovixTransportType>(number);
  }
  return ovixTransportTypeEmbedded;
}

}  // namespace attachments

}  // namespace recordkit
