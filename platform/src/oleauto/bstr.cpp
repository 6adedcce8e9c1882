// BSTR: a 4-byte byte length, the wchar_t characters, then a terminator, in one block of the
// process heap. The length counts bytes, so a string made from an odd number of bytes keeps it; the
// characters are followed by at least one whole zero wchar_t whatever the byte length.
#include <cstring>
#include <cwchar>

#include <platform/heap.h>
#include <platform/oleauto.h>

namespace {

constexpr size_t kPrefix = sizeof(uint32_t);
// The largest byte length that the 4-byte prefix holds with room for the rounding below.
constexpr size_t kMaxBytes = UINT32_MAX - 2 * sizeof(wchar_t);

uint32_t* PrefixOf(BSTR text) { return reinterpret_cast<uint32_t*>(text) - 1; }

// A string of `bytes` bytes, copied from `data` when given, else zero-filled.
BSTR Allocate(const void* data, size_t bytes) {
  if (bytes > kMaxBytes) return nullptr;
  // Room for whole characters, then one zero character.
  size_t body = (bytes + sizeof(wchar_t) - 1) / sizeof(wchar_t) * sizeof(wchar_t) + sizeof(wchar_t);
  auto* block = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, kPrefix + body));
  if (!block) return nullptr;
  uint32_t length = static_cast<uint32_t>(bytes);
  std::memcpy(block, &length, kPrefix);
  char* chars = block + kPrefix;
  if (data) {
    std::memcpy(chars, data, bytes);
  } else {
    std::memset(chars, 0, bytes);
  }
  std::memset(chars + bytes, 0, body - bytes);
  return reinterpret_cast<BSTR>(chars);
}

}  // namespace

BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  return Allocate(text, std::wcslen(text) * sizeof(wchar_t));
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT chars) {
  if (chars > kMaxBytes / sizeof(wchar_t)) return nullptr;
  return Allocate(text, static_cast<size_t>(chars) * sizeof(wchar_t));
}

BSTR SysAllocStringByteLen(const char* data, UINT bytes) { return Allocate(data, bytes); }

INT SysReAllocString(BSTR* target, const OLECHAR* text) {
  if (!target) return FALSE;
  // The new string is made before the old one is freed: `text` may point into it.
  BSTR fresh = text ? SysAllocString(text) : nullptr;
  if (text && !fresh) return FALSE;
  SysFreeString(*target);
  *target = fresh;
  return TRUE;
}

INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT chars) {
  if (!target) return FALSE;
  BSTR fresh = SysAllocStringLen(text, chars);
  if (!fresh) return FALSE;
  SysFreeString(*target);
  *target = fresh;
  return TRUE;
}

void SysFreeString(BSTR text) {
  if (text) HeapFree(GetProcessHeap(), 0, PrefixOf(text));
}

UINT SysStringLen(BSTR text) { return text ? *PrefixOf(text) / sizeof(wchar_t) : 0; }

UINT SysStringByteLen(BSTR text) { return text ? *PrefixOf(text) : 0; }
