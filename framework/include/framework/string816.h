// A lazy converter between 8-bit multibyte text and wide text. The text it is made from stays the
// caller's (and must outlive the object); the other form is built on first use and owned.
#pragma once
#include <platform/types.h>

namespace framework {

class String816 {
 public:
  explicit String816(const char* text) : narrow_(const_cast<char*>(text)), fromWide_(false) {}
  explicit String816(const wchar_t* text) : wide_(const_cast<wchar_t*>(text)), fromWide_(true) {}
  ~String816();
  String816(const String816&) = delete;
  String816& operator=(const String816&) = delete;

  // The wide form; null when made from null text or when the text cannot be converted.
  operator const wchar_t*();
  // The 8-bit form; null when made from null text.
  operator const char*();

 private:
  char* narrow_ = nullptr;
  wchar_t* wide_ = nullptr;
  bool fromWide_;
};

}  // namespace framework
