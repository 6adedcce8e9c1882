#include <zyqcore/string.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <cwctype>
#include <limits>

#include <platform/guarded.h>
#include <platform/text.h>
#include <zyqcore/stream_io.h>

#include "format.h"
#include "stream_util.h"

namespace {

// String records: a 32-bit character count (kNullMarker for a null string), then the characters
// as 32-bit little-endian units.
constexpr ULONG kNullMarker = 0xFFFFFFFFu;
constexpr ULONG kMaxChars = 0x3FFFFFFFu;

std::wstring FromMultiByte(const char* text) {
  const size_t n = Mwmbstowcs(nullptr, text, 0);
  if (n == static_cast<size_t>(-1)) return std::wstring();
  std::wstring out(n, L'\0');
  Mwmbstowcs(out.data(), text, n + 1);
  return out;
}

HRESULT WriteRecord(IStream* stream, const wchar_t* text, size_t chars, bool null) {
  if (!stream) return E_POINTER;
  if (chars > kMaxChars) return E_INVALIDARG;
  const ULONG count = null ? kNullMarker : static_cast<ULONG>(chars);
  HRESULT hr = ZyqStreamWrite(stream, &count, sizeof count);
  if (FAILED(hr) || null || chars == 0) return hr;
  static_assert(sizeof(wchar_t) == 4);
  return ZyqStreamWrite(stream, text, static_cast<ULONG>(chars * sizeof(wchar_t)));
}

// Reads one record; `null` tells a null string from an empty one.
HRESULT ReadRecord(IStream* stream, std::wstring& text, bool& null) {
  if (!stream) return E_POINTER;
  return Guarded([&] {
    ULONG count = 0;
    HRESULT hr = ZyqStreamRead(stream, &count, sizeof count);
    if (FAILED(hr)) return hr;
    text.clear();
    null = count == kNullMarker;
    if (null || count == 0) return S_OK;
    if (count > kMaxChars) return STG_E_READFAULT;
    std::vector<BYTE> bytes;
    hr = zyqcore::ReadBlock(stream, ULONGLONG{count} * sizeof(wchar_t), bytes);
    if (FAILED(hr)) return hr;
    text.resize(count);
    std::memcpy(text.data(), bytes.data(), bytes.size());
    return S_OK;
  });
}

bool IsSpace(wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }

std::wstring Upper(std::wstring s) {
  for (auto& c : s) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  return s;
}

}  // namespace

String::String(const wchar_t* text, int length) {
  if (!text) return;
  null_ = false;
  text_ = length > 0 ? std::wstring(text, static_cast<size_t>(length)) : std::wstring(text);
}

String::String(const char* text) {
  if (!text) return;
  null_ = false;
  text_ = FromMultiByte(text);
}

String& String::operator=(const wchar_t* text) {
  *this = String(text);
  return *this;
}

String& String::operator=(const char* text) {
  *this = String(text);
  return *this;
}

String& String::operator=(wchar_t ch) {
  text_.assign(1, ch);
  null_ = false;
  return *this;
}

String& String::operator+=(const String& text) {
  text_ += text.text_;
  null_ = null_ && text.null_;
  return *this;
}

String& String::operator+=(const wchar_t* text) {
  if (text) {
    text_ += text;
    null_ = false;
  }
  return *this;
}

String& String::operator+=(wchar_t ch) {
  text_ += ch;
  null_ = false;
  return *this;
}

void String::Empty() {
  text_.clear();
  null_ = true;
}

wchar_t String::GetAt(int index) const {
  return index >= 0 && index < GetLength() ? text_[static_cast<size_t>(index)] : L'\0';
}

void String::SetAt(int index, wchar_t ch) {
  if (index >= 0 && index < GetLength()) text_[static_cast<size_t>(index)] = ch;
}

void String::Format(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  text_ = zyqcore::FormatV(format, args);
  va_end(args);
  null_ = false;
}

int String::Find(wchar_t ch, int start) const {
  if (start < 0 || start > GetLength()) return -1;
  const size_t at = text_.find(ch, static_cast<size_t>(start));
  return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int String::Find(const wchar_t* text, int start) const {
  if (!text || start < 0 || start > GetLength()) return -1;
  const size_t at = text_.find(text, static_cast<size_t>(start));
  return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int String::FindNoCase(const wchar_t* text, int start) const {
  if (!text || start < 0 || start > GetLength()) return -1;
  const size_t at = Upper(text_).find(Upper(text), static_cast<size_t>(start));
  return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int String::ReverseFind(wchar_t ch) const {
  const size_t at = text_.rfind(ch);
  return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

String String::Left(int count) const {
  String r;
  r.null_ = null_;
  if (count > 0) r.text_ = text_.substr(0, static_cast<size_t>(count));
  return r;
}

String String::Right(int count) const {
  String r;
  r.null_ = null_;
  if (count > 0) {
    const size_t n = std::min(static_cast<size_t>(count), text_.size());
    r.text_ = text_.substr(text_.size() - n);
  }
  return r;
}

String String::Mid(int start, int count) const {
  String r;
  r.null_ = null_;
  if (start < 0) start = 0;
  if (static_cast<size_t>(start) >= text_.size() || count == 0) return r;
  r.text_ = text_.substr(static_cast<size_t>(start),
                         count < 0 ? std::wstring::npos : static_cast<size_t>(count));
  return r;
}

void String::TrimLeft() {
  size_t i = 0;
  while (i < text_.size() && IsSpace(text_[i])) ++i;
  text_.erase(0, i);
}

void String::TrimRight() {
  size_t n = text_.size();
  while (n > 0 && IsSpace(text_[n - 1])) --n;
  text_.resize(n);
}

void String::TrimLeft(const wchar_t* characters) {
  if (!characters) return;
  const size_t at = text_.find_first_not_of(characters);
  text_.erase(0, at == std::wstring::npos ? text_.size() : at);
}

void String::TrimRight(const wchar_t* characters) {
  if (!characters) return;
  const size_t at = text_.find_last_not_of(characters);
  text_.resize(at == std::wstring::npos ? 0 : at + 1);
}

void String::Trim() {
  TrimRight();
  TrimLeft();
}

void String::MakeUpper() { text_ = Upper(std::move(text_)); }

void String::MakeLower() {
  for (auto& c : text_) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
}

int String::Compare(const wchar_t* text) const { return text_.compare(text ? text : L""); }

int String::CompareNoCase(const wchar_t* text) const {
  return _wcsicmp(text_.c_str(), text ? text : L"");
}

BSTR String::MakeBSTR() const {
  if (null_) return nullptr;
  return SysAllocStringLen(text_.data(), static_cast<UINT>(text_.size()));
}

std::string String::ToMultiByte() const {
  const size_t n = Mwwcstombs(nullptr, text_.c_str(), 0);
  if (n == static_cast<size_t>(-1)) return std::string();
  std::string out(n, '\0');
  Mwwcstombs(out.data(), text_.c_str(), n + 1);
  return out;
}

bool String::LoadStringW(HINSTANCE module, UINT id) {
  std::vector<wchar_t> buffer(256);
  for (;;) {
    const int n = ::LoadStringW(module, id, buffer.data(), static_cast<int>(buffer.size()));
    if (n <= 0) {
      Empty();
      return false;
    }
    if (static_cast<size_t>(n) + 1 < buffer.size() || buffer.size() >= (1u << 20)) {
      text_.assign(buffer.data(), static_cast<size_t>(n));
      null_ = false;
      return true;
    }
    buffer.resize(buffer.size() * 4);
  }
}

HRESULT String::Write(IStream* stream) const {
  return WriteRecord(stream, text_.data(), text_.size(), null_);
}

HRESULT String::Read(IStream* stream) {
  std::wstring text;
  bool null = false;
  HRESULT hr = ReadRecord(stream, text, null);
  if (FAILED(hr)) return hr;
  text_ = std::move(text);
  null_ = null;
  return S_OK;
}

bool operator==(const String& a, const String& b) { return a.str() == b.str(); }
bool operator==(const String& a, const wchar_t* b) { return a.str() == (b ? b : L""); }
bool operator<(const String& a, const String& b) { return a.str() < b.str(); }

String operator+(const String& a, const String& b) {
  String r(a);
  r += b;
  return r;
}

String operator+(const String& a, const wchar_t* b) {
  String r(a);
  r += b;
  return r;
}

HRESULT WriteString(IStream* stream, BSTR text) {
  return WriteRecord(stream, text, SysStringLen(text), text == nullptr);
}

HRESULT ReadString(IStream* stream, BSTR* text) {
  if (!text) return E_POINTER;
  std::wstring value;
  bool null = false;
  HRESULT hr = ReadRecord(stream, value, null);
  if (FAILED(hr)) return hr;
  BSTR result = nullptr;
  if (!null) {
    result = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
    if (!result) return E_OUTOFMEMORY;
  }
  SysFreeString(*text);
  *text = result;
  return S_OK;
}

int StringArray::Insert(const String& text, int position) {
  if (position < 0 || position > GetCount()) position = GetCount();
  items_.insert(items_.begin() + position, text);
  return position;
}

bool StringArray::Remove(int position) {
  if (position < 0 || position >= GetCount()) return false;
  items_.erase(items_.begin() + position);
  return true;
}

String StringArray::Get(int index) const {
  return index >= 0 && index < GetCount() ? items_[static_cast<size_t>(index)] : String();
}
