// The releases new geodatabases are created at: the public release numbers users ask for, the
// default one from the registry, and the three numbers of the release to create.
#include <geostore/geomodel_util.h>
#include <interfaces/geodatabase/result_codes.h>

#include <cwchar>
#include <cwctype>
#include <limits>

namespace geostore {

namespace {

constexpr LONG kCurrentRow = GeomodelUtil::kSupportedReleaseCount - 1;

bool IsCurrent(const wchar_t* text) {
  static constexpr wchar_t kCurrent[] = L"CURRENT";
  size_t i = 0;
  for (; text[i] && kCurrent[i]; ++i) {
    if (std::towupper(static_cast<wint_t>(text[i])) != static_cast<wint_t>(kCurrent[i]))
      return false;
  }
  return text[i] == L'\0' && kCurrent[i] == L'\0';
}

// Reads one signed number, leading white space skipped; false when there is none or it does not
// fit 32 bits.
bool ReadNumber(const wchar_t*& text, LONG* number) {
  wchar_t* end = nullptr;
  const long long value = std::wcstoll(text, &end, 10);
  if (end == text || value < std::numeric_limits<LONG>::min() ||
      value > std::numeric_limits<LONG>::max()) {
    return false;
  }
  *number = static_cast<LONG>(value);
  text = end;
  return true;
}

HRESULT NumbersOfRow(LONG row, LONG& major, LONG& minor, LONG& bugfix) {
  const GeodatabaseReleaseEntry& entry = GeomodelUtil::supportedReleases[row];
  major = entry.major;
  minor = entry.minor;
  bugfix = entry.bugfix;
  return S_OK;
}

}  // namespace

const CreatableReleaseEntry GeomodelUtil::creatableReleases[GeomodelUtil::kCreatableReleaseCount] =
    {
        {83, L"8.3", 5},  {90, L"9.0", 8},  {91, L"9.1", 8},
        {92, L"9.2", 13}, {93, L"9.3", 14}, {100, L"10.0", 21},
};

HRESULT FindCreatableVersion(LONG minimumCode, const wchar_t* text, LONG& row) {
  row = -1;
  if (!text) return GDB_E_RELEASE_NOT_CREATABLE;
  if (IsCurrent(text)) {
    row = kCurrentRow;
    return S_OK;
  }
  // "<major>.<minor>", whatever follows.
  LONG major = 0, minor = 0;
  const wchar_t* cursor = text;
  if (!ReadNumber(cursor, &major) || *cursor != L'.' || !ReadNumber(++cursor, &minor)) {
    return GDB_E_RELEASE_NOT_CREATABLE;
  }
  const long long code = static_cast<long long>(major) * 10 + minor;
  if (code < minimumCode) return GDB_E_RELEASE_NOT_CREATABLE;
  for (const CreatableReleaseEntry& entry : GeomodelUtil::creatableReleases) {
    if (entry.code == code) {
      row = entry.row;
      return S_OK;
    }
  }
  return GDB_E_RELEASE_NOT_CREATABLE;
}

HRESULT GetCurrentVersion(LONG minimumCode, LONG& row) {
  row = -1;
  VARIANT value;
  VariantInit(&value);
  if (SUCCEEDED(GeomodelUtil::QueryGeodatabaseRegistry(L"GDBVersionToCreate", value)) &&
      value.vt == VT_BSTR && value.bstrVal && value.bstrVal[0]) {
    FindCreatableVersion(minimumCode, value.bstrVal, row);
  }
  VariantClear(&value);
  if (row == -1) row = kCurrentRow;
  return S_OK;
}

HRESULT GeomodelUtil::GetReleaseToCreate(LONG minimumCode, const wchar_t* text, LONG& major,
                                         LONG& minor, LONG& bugfix) {
  LONG row = -1;
  const HRESULT hr = text && text[0] ? FindCreatableVersion(minimumCode, text, row)
                                     : GetCurrentVersion(minimumCode, row);
  if (FAILED(hr)) return hr;
  return NumbersOfRow(row, major, minor, bugfix);
}

HRESULT GeomodelUtil::GetReleaseToCreate(LONG minimumCode, LONG& major, LONG& minor, LONG& bugfix) {
  return GetReleaseToCreate(minimumCode, nullptr, major, minor, bugfix);
}

HRESULT GeomodelUtil::GetCreatableReleases(StringArray& names) {
  names.Insert(L"CURRENT");
  for (int i = kCreatableReleaseCount - 1; i >= 0; --i) names.Insert(creatableReleases[i].text);
  return S_OK;
}

}  // namespace geostore
