#include <recordkitlib/sql_value.h>

#include <cmath>
#include <cstring>

namespace recordkitlib {

SqlValue SqlValue::Text(std::wstring text) {
  SqlValue value(SqlValueType::Text, 0);
  value.text_ = std::move(text);
  return value;
}

SqlValue SqlValue::TextView(std::wstring_view text) {
  SqlValue value(SqlValueType::Text, 0);
  value.borrowed_ = text.data();
  value.borrowedLength_ = text.size();
  return value;
}

SqlValue SqlValue::Truth(SqlTruth truth) {
  if (truth == SqlTruth::Unknown) return SqlValue();
  return SqlValue(SqlValueType::Boolean, truth == SqlTruth::True ? 1 : 0);
}

SqlValue SqlValue::FromVariant(const VARIANT& value, bool borrow) {
  bool byRef = (value.vt & VT_BYREF) != 0;
  if (byRef && !value.byref) return SqlValue();
  switch (value.vt & ~VT_BYREF) {
    case VT_EMPTY:
    case VT_NULL: return SqlValue();
    case VT_I2: return Number(byRef ? *value.piVal : value.iVal);
    case VT_I4:
    case VT_INT: return Number(byRef ? *value.plVal : value.lVal);
    case VT_R4: return Number(byRef ? *value.pfltVal : value.fltVal);
    case VT_R8: return Number(byRef ? *value.pdblVal : value.dblVal);
    case VT_I8: return Number(static_cast<double>(byRef ? *value.pllVal : value.llVal));
    case VT_UI8:
      return Number(
          static_cast<double>(byRef ? *static_cast<ULONGLONG*>(value.byref) : value.ullVal));
    case VT_CY:
      return Number(static_cast<double>((byRef ? *value.pcyVal : value.cyVal).int64) / 1e4);
    case VT_DATE: return Date(byRef ? *value.pdate : value.date);
    case VT_BOOL: return Number((byRef ? *value.pboolVal : value.boolVal) ? 1 : 0);
    case VT_I1: return Number(byRef ? *static_cast<CHAR*>(value.byref) : value.cVal);
    case VT_UI1: return Number(byRef ? *value.pbVal : value.bVal);
    case VT_UI2: return Number(byRef ? *static_cast<USHORT*>(value.byref) : value.uiVal);
    case VT_UI4:
    case VT_UINT: return Number(byRef ? *static_cast<ULONG*>(value.byref) : value.ulVal);
    case VT_BSTR: {
      BSTR text = byRef ? *value.pbstrVal : value.bstrVal;
      if (borrow && text) {
        SqlValue view(SqlValueType::Text, 0);
        view.borrowed_ = text;
        view.borrowedLength_ = SysStringLen(text);
        return view;
      }
      return Text(text ? std::wstring(text, SysStringLen(text)) : std::wstring());
    }
    default: return Opaque();
  }
}

SqlTruth SqlValue::GetTruth() const {
  if (type_ == SqlValueType::Boolean || type_ == SqlValueType::Number) {
    return number_ != 0 ? SqlTruth::True : SqlTruth::False;
  }
  return SqlTruth::Unknown;
}

HRESULT SqlValue::ToVariant(VARIANT* out, bool integers) const {
  if (!out) return E_POINTER;
  VariantInit(out);
  switch (type_) {
    case SqlValueType::Null: out->vt = VT_NULL; return S_OK;
    case SqlValueType::Number:
      if (integers && number_ == std::floor(number_) && number_ >= -2147483648.0 &&
          number_ <= 2147483647.0) {
        out->vt = VT_I4;
        out->lVal = static_cast<LONG>(number_);
      } else {
        out->vt = VT_R8;
        out->dblVal = number_;
      }
      return S_OK;
    case SqlValueType::Date:
      out->vt = VT_DATE;
      out->date = number_;
      return S_OK;
    case SqlValueType::Boolean:
      out->vt = VT_BOOL;
      out->boolVal = number_ != 0 ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    case SqlValueType::Text: {
      std::wstring_view text = GetText();
      out->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    }
      if (!out->bstrVal) return E_OUTOFMEMORY;
      out->vt = VT_BSTR;
      return S_OK;
    case SqlValueType::Opaque: break;
  }
  return DISP_E_TYPEMISMATCH;
}

bool SqlValue::operator==(const SqlValue& other) const {
  if (type_ != other.type_) return false;
  if (type_ == SqlValueType::Text) return GetText() == other.GetText();
  // Bitwise, so that NaN equals itself and the check stays an equivalence.
  return std::memcmp(&number_, &other.number_, sizeof number_) == 0;
}

namespace {

double LinearDate(double date) {
  double day = std::trunc(date);
  return date < 0 ? 2 * day - date : date;
}

}  // namespace

std::optional<int> SqlCompare(const SqlValue& a, const SqlValue& b) {
  if (a.IsNull() || b.IsNull()) return std::nullopt;
  SqlValueType ta = a.GetType(), tb = b.GetType();
  if (ta != tb || ta == SqlValueType::Opaque) return std::nullopt;
  if (ta == SqlValueType::Text) {
    std::wstring_view x = a.GetText();
    std::wstring_view y = b.GetText();
    size_t n = std::max(x.size(), y.size());
    for (size_t i = 0; i < n; ++i) {
      wchar_t cx = i < x.size() ? x[i] : L' ';
      wchar_t cy = i < y.size() ? y[i] : L' ';
      if (cx != cy) return cx < cy ? -1 : 1;
    }
    return 0;
  }
  double x = a.GetNumber(), y = b.GetNumber();
  if (std::isnan(x) || std::isnan(y)) return std::nullopt;
  if (ta == SqlValueType::Date) {
    // Before the origin of the VT_DATE scale the time of day counts away from zero (-1.25 is
    // 06:00 of day -1, later than -1.0): compare on a scale that runs forward throughout.
    x = LinearDate(x);
    y = LinearDate(y);
  }
  return x < y ? -1 : x > y ? 1 : 0;
}

SqlTruth SqlAnd(SqlTruth a, SqlTruth b) {
  if (a == SqlTruth::False || b == SqlTruth::False) return SqlTruth::False;
  if (a == SqlTruth::True && b == SqlTruth::True) return SqlTruth::True;
  return SqlTruth::Unknown;
}

SqlTruth SqlOr(SqlTruth a, SqlTruth b) {
  if (a == SqlTruth::True || b == SqlTruth::True) return SqlTruth::True;
  if (a == SqlTruth::False && b == SqlTruth::False) return SqlTruth::False;
  return SqlTruth::Unknown;
}

SqlTruth SqlNot(SqlTruth a) {
  return a == SqlTruth::True ? SqlTruth::False : a == SqlTruth::False ? SqlTruth::True : a;
}

}  // namespace recordkitlib
