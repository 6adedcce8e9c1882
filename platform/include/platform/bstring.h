// BString: the owner of one BSTR.
#pragma once
#include <concepts>
#include <utility>

#include <platform/oleauto.h>

class BString {
 public:
  BString() = default;
  explicit BString(const wchar_t* text) : s_(text ? SysAllocString(text) : nullptr) {}
  BString(const wchar_t* text, UINT chars) : s_(SysAllocStringLen(text, chars)) {}
  // Owns the BSTR that a string object of the framework core makes.
  template <class S>
  requires requires(const S& s) {
    { s.MakeBSTR() } -> std::same_as<BSTR>;
  }
  explicit BString(const S& s) : s_(s.MakeBSTR()) {}
  BString(const BString& other) : s_(Duplicate(other.s_)) {}
  BString(BString&& other) noexcept : s_(std::exchange(other.s_, nullptr)) {}
  ~BString() { SysFreeString(s_); }

  BString& operator=(BString other) noexcept {
    std::swap(s_, other.s_);
    return *this;
  }

  // Takes over a BSTR that the caller owns.
  static BString Adopt(BSTR s) {
    BString r;
    r.s_ = s;
    return r;
  }

  // Frees the current string and gives the slot for a BSTR out-parameter.
  BSTR* operator&() {
    SysFreeString(s_);
    s_ = nullptr;
    return &s_;
  }

  BSTR get() const { return s_; }
  operator BSTR() const { return s_; }
  UINT length() const { return SysStringLen(s_); }
  bool empty() const { return length() == 0; }
  [[nodiscard]] BSTR detach() { return std::exchange(s_, nullptr); }
  // A new copy for an out-parameter.
  BSTR copy() const { return Duplicate(s_); }

  // Hands a new copy out through a BSTR out-parameter: E_POINTER for a null one, E_OUTOFMEMORY when
  // the copy cannot be made (a null string hands out null).
  HRESULT CopyTo(BSTR* out) const {
    if (!out) return E_POINTER;
    *out = copy();
    return (*out || !s_) ? S_OK : E_OUTOFMEMORY;
  }

  // Replaces the string with a copy of `text` (null allowed); E_OUTOFMEMORY leaves it as it was.
  HRESULT Assign(BSTR text) {
    BSTR copied = Duplicate(text);
    if (text && !copied) return E_OUTOFMEMORY;
    SysFreeString(s_);
    s_ = copied;
    return S_OK;
  }

  // A copy that keeps every byte, also of a string with an odd byte length.
  static BSTR Duplicate(BSTR s) {
    return s ? SysAllocStringByteLen(reinterpret_cast<const char*>(s), SysStringByteLen(s))
             : nullptr;
  }

 private:
  BSTR s_ = nullptr;
};
