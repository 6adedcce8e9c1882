// The values the SQL evaluator computes with: SQL NULL, numbers, texts, dates (in the VT_DATE
// scale), truth values and opaque values (geometries and blobs, of which only nullness counts).
#pragma once
#include <platform/api.h>
#include <platform/oleauto.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace recordkitlib {

enum class SqlValueType : uint8_t { Null, Number, Text, Date, Boolean, Opaque };

// The three truth values of SQL.
enum class SqlTruth : uint8_t { False, True, Unknown };

class OVIX_EXPORT SqlValue {
 public:
  SqlValue() = default;
  static SqlValue Null() { return SqlValue(); }
  static SqlValue Number(double value) { return SqlValue(SqlValueType::Number, value); }
  static SqlValue Date(double value) { return SqlValue(SqlValueType::Date, value); }
  static SqlValue Text(std::wstring text);
  // A text that is not copied: it lives only as long as the characters it views.
  static SqlValue TextView(std::wstring_view text);
  static SqlValue Truth(SqlTruth truth);
  static SqlValue Opaque() { return SqlValue(SqlValueType::Opaque, 0); }
  // A value read from a row or a caller: integers, reals, currency and booleans are numbers,
  // VT_DATE a date, VT_BSTR a text (a null BSTR is the empty text), VT_EMPTY and VT_NULL are NULL,
  // objects and arrays opaque. A value held by reference is followed. With `borrow` a text is not
  // copied: the value then lives only as long as the VARIANT (a row's value during evaluation).
  static SqlValue FromVariant(const VARIANT& value, bool borrow = false);

  SqlValueType GetType() const { return type_; }
  bool IsNull() const { return type_ == SqlValueType::Null; }
  double GetNumber() const { return number_; }
  std::wstring_view GetText() const {
    return borrowed_ ? std::wstring_view(borrowed_, borrowedLength_) : std::wstring_view(text_);
  }
  // The truth of a condition's value: booleans as they are, numbers true when not zero (the value
  // an EXISTS subquery is given), anything else unknown.
  SqlTruth GetTruth() const;

  // NULL as VT_NULL, numbers as VT_R8 (VT_I4 with `integers` when the number is a whole number in
  // its range), dates as VT_DATE, texts as VT_BSTR, truth values as VT_BOOL; opaque values cannot
  // be handed out (DISP_E_TYPEMISMATCH).
  HRESULT ToVariant(VARIANT* out, bool integers = false) const;

  bool operator==(const SqlValue& other) const;

 private:
  SqlValue(SqlValueType type, double number) : type_(type), number_(number) {}
  SqlValueType type_ = SqlValueType::Null;
  double number_ = 0;
  std::wstring text_;
  const wchar_t* borrowed_ = nullptr;
  size_t borrowedLength_ = 0;
};

// The order of two values: negative, 0 or positive; none when either is NULL or the two cannot be
// compared (a number and a text, a date and a number, opaque values). Texts compare by character
// code, letter case significant, the shorter one padded with spaces.
OVIX_EXPORT std::optional<int> SqlCompare(const SqlValue& a, const SqlValue& b);

// Three-valued logic.
OVIX_EXPORT SqlTruth SqlAnd(SqlTruth a, SqlTruth b);
OVIX_EXPORT SqlTruth SqlOr(SqlTruth a, SqlTruth b);
OVIX_EXPORT SqlTruth SqlNot(SqlTruth a);

}  // namespace recordkitlib
