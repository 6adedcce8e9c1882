// String: a growable wide text with a null state distinct from the empty text, and StringArray.
#pragma once
#include <string>
#include <vector>

#include <platform/module.h>
#include <platform/oleauto.h>
#include <platform/stream.h>
#include <zyqcore/api.h>

class ZYQ_API String {
 public:
  // A null string: empty, and written and read back as null.
  String() = default;
  // Copies the text; a length of 0 takes the text up to its terminator. Null text gives null.
  String(const wchar_t* text, int length = 0);
  // Converts multibyte (UTF-8) text; null gives null.
  String(const char* text);
  String(const String& other) = default;
  String(String&& other) noexcept = default;
  ~String() = default;

  String& operator=(const String& other) = default;
  String& operator=(String&& other) noexcept = default;
  String& operator=(const wchar_t* text);
  String& operator=(const char* text);
  String& operator=(wchar_t ch);

  String& operator+=(const String& text);
  String& operator+=(const wchar_t* text);
  String& operator+=(wchar_t ch);

  // The text, never null ("" for a null string).
  operator const wchar_t*() const { return text_.c_str(); }
  const wchar_t* c_str() const { return text_.c_str(); }
  const std::wstring& str() const { return text_; }

  int GetLength() const { return static_cast<int>(text_.size()); }
  bool IsEmpty() const { return text_.empty(); }
  bool IsNull() const { return null_; }
  // Makes the string null.
  void Empty();

  wchar_t GetAt(int index) const;
  // Replaces one character; an index outside the text changes nothing.
  void SetAt(int index, wchar_t ch);

  // Replaces the content with the formatted text. The format follows the wide printf of the
  // original platform: %s and %c take wide arguments (%hs, %hc narrow), %ld and %lu are 32-bit,
  // %I64d and %lld 64-bit.
  void Format(const wchar_t* format, ...);

  // Index of the first occurrence at or after start, or -1.
  int Find(wchar_t ch, int start = 0) const;
  int Find(const wchar_t* text, int start = 0) const;
  int FindNoCase(const wchar_t* text, int start = 0) const;
  int ReverseFind(wchar_t ch) const;

  String Left(int count) const;
  String Right(int count) const;
  String Mid(int start, int count = -1) const;

  // Remove white space (or the given characters) from either end.
  void TrimLeft();
  void TrimRight();
  void TrimLeft(const wchar_t* characters);
  void TrimRight(const wchar_t* characters);
  void Trim();

  void MakeUpper();
  void MakeLower();

  int Compare(const wchar_t* text) const;
  int CompareNoCase(const wchar_t* text) const;

  // A new BSTR the caller frees; null for a null string. Embedded NULs are kept.
  BSTR MakeBSTR() const;
  // The text in the process's multibyte encoding (UTF-8); characters that cannot be converted
  // give an empty result.
  std::string ToMultiByte() const;

  // Loads string number `id` of the module's string table; false (and null) when it has none.
  bool LoadStringW(HINSTANCE module, UINT id);

  // One string record on a stream; Read gives back exactly what Write wrote, null included.
  HRESULT Write(IStream* stream) const;
  HRESULT Read(IStream* stream);

 private:
  std::wstring text_;
  bool null_ = true;
};

ZYQ_API bool operator==(const String& a, const String& b);
ZYQ_API bool operator==(const String& a, const wchar_t* b);
ZYQ_API bool operator<(const String& a, const String& b);
ZYQ_API String operator+(const String& a, const String& b);
ZYQ_API String operator+(const String& a, const wchar_t* b);

// One BSTR on a stream in the string record form, null and embedded NULs included. ReadString
// frees what the slot holds and stores the string read.
ZYQ_API HRESULT WriteString(IStream* stream, BSTR text);
ZYQ_API HRESULT ReadString(IStream* stream, BSTR* text);

// A growable array of String.
class ZYQ_API StringArray {
 public:
  // Inserts before `position`; a negative position (or one past the end) appends. Answers the
  // position used.
  int Insert(const String& text, int position = -1);
  int Insert(const wchar_t* text, int position = -1) { return Insert(String(text), position); }
  // Removes the element at `position`; false when there is none.
  bool Remove(int position);
  void RemoveAll() { items_.clear(); }

  int GetCount() const { return static_cast<int>(items_.size()); }
  // The element; a null string for an index outside the array.
  String Get(int index) const;
  String& operator[](int index) { return items_.at(static_cast<size_t>(index)); }
  const String& operator[](int index) const { return items_.at(static_cast<size_t>(index)); }

 private:
  std::vector<String> items_;
};
