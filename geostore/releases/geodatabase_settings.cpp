// The geodatabase settings of the current user's registry with their defaults, and the install
// directory of the machine's registry.
#include <geostore/geomodel_util.h>
#include <platform/registry.h>
#include <zyqcore/reg_key.h>

#include <cstring>

namespace geostore {

namespace {

constexpr const wchar_t* kSettingsKey = L"Software\\OVIX\\Geodatabase\\Settings";
constexpr const wchar_t* kRuntimeKey = L"Software\\OVIX\\CoreRuntime";
// The room for one value read by QueryGeodatabaseRegistry, in bytes.
constexpr DWORD kValueRoom = 256;
// The room for a text value read by WriteDefaultGeodatabaseRegistry and GetInstallDirectory, in
// characters.
constexpr DWORD kTextRoom = 4096;

}  // namespace

const ConfigurableParameterEntry
    GeomodelUtil::configurableParameters[GeomodelUtil::kConfigurableParameterCount] = {
        {REG_DWORD, L"EnumSystemTables", 0, nullptr},
        {REG_DWORD, L"SelectionThreshold", 100, nullptr},
        {REG_DWORD, L"UndoRedoSize", 30, nullptr},
        {REG_DWORD, L"KeysetTableBasedSelection", 1, nullptr},
        {REG_DWORD, L"InQueryBatchSize", 0xFFFFFFFFu, nullptr},
        {REG_DWORD, L"GenerateRelatedSelectionsReport", 0, nullptr},
        {REG_DWORD, L"GenerateTableDifferenecsReport", 0, nullptr},
        {REG_DWORD, L"GeneratePushedIdsAtReconcileReport", 0, nullptr},
        {REG_DWORD, L"EnumHiddenConfigKeywords", 0, nullptr},
};

HRESULT GeomodelUtil::QueryGeodatabaseRegistry(const wchar_t* valueName, VARIANT& value) {
  CRegKey key;
  if (key.Open(HKEY_CURRENT_USER, kSettingsKey, KEY_ALL_ACCESS) != ERROR_SUCCESS) return E_FAIL;
  alignas(wchar_t) BYTE data[kValueRoom];
  DWORD bytes = kValueRoom;
  DWORD type = REG_NONE;
  if (RegQueryValueExW(key.m_hKey, valueName, nullptr, &type, data, &bytes) != ERROR_SUCCESS)
    return E_FAIL;
  if (type == REG_DWORD) {
    // A number shorter than 32 bits is no number.
    if (bytes < sizeof(DWORD)) return E_FAIL;
    DWORD number = 0;
    std::memcpy(&number, data, sizeof number);
    VariantClear(&value);
    value.vt = VT_I4;
    value.lVal = static_cast<LONG>(number);
  } else if (type == REG_SZ) {
    // The text ends at its terminator or at the end of the data, whichever comes first.
    const wchar_t* text = reinterpret_cast<const wchar_t*>(data);
    UINT chars = 0;
    while (chars < bytes / sizeof(wchar_t) && text[chars] != L'\0') ++chars;
    BSTR copy = SysAllocStringLen(text, chars);
    if (!copy) return E_OUTOFMEMORY;
    VariantClear(&value);
    value.vt = VT_BSTR;
    value.bstrVal = copy;
  }
  return S_OK;
}

HRESULT GeomodelUtil::WriteDefaultGeodatabaseRegistry() {
  CRegKey key;
  if (key.Open(HKEY_CURRENT_USER, kSettingsKey, KEY_ALL_ACCESS) != ERROR_SUCCESS) {
    HKEY created = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &created, nullptr) != ERROR_SUCCESS) {
      return E_FAIL;
    }
    key.m_hKey = created;
  }
  for (const ConfigurableParameterEntry& parameter : configurableParameters) {
    LONG written = ERROR_SUCCESS;
    if (parameter.type == REG_DWORD) {
      DWORD number = 0;
      if (key.QueryValue(number, parameter.name) == ERROR_SUCCESS) continue;
      written =
          RegSetValueExW(key.m_hKey, parameter.name, 0, REG_DWORD,
                         reinterpret_cast<const BYTE*>(&parameter.numberDefault), sizeof(DWORD));
    } else if (parameter.type == REG_SZ) {
      wchar_t text[kTextRoom];
      DWORD bytes = sizeof text;
      if (key.QueryValue(text, parameter.name, &bytes) == ERROR_SUCCESS) continue;
      const wchar_t* value = parameter.textDefault ? parameter.textDefault : L"";
      written = RegSetValueExW(key.m_hKey, parameter.name, 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(value),
                               static_cast<DWORD>((std::wcslen(value) + 1) * sizeof(wchar_t)));
    }
    if (written != ERROR_SUCCESS) return E_FAIL;
  }
  return S_OK;
}

HRESULT GeomodelUtil::ReadGeodatabaseRegistry(GeodatabaseSettings& settings) {
  for (const ConfigurableParameterEntry& parameter : configurableParameters) {
    auto* value = new VARIANT;
    VariantInit(value);
    if (FAILED(QueryGeodatabaseRegistry(parameter.name, *value))) {
      if (parameter.type == REG_DWORD) {
        value->vt = VT_I4;
        value->lVal = static_cast<LONG>(parameter.numberDefault);
      } else if (parameter.type == REG_SZ) {
        value->bstrVal = SysAllocString(parameter.textDefault ? parameter.textDefault : L"");
        if (value->bstrVal) value->vt = VT_BSTR;
      } else {
        delete value;
        continue;
      }
    }
    VARIANT* previous = nullptr;
    if (settings.Lookup(parameter.name, previous) && previous) {
      VariantClear(previous);
      delete previous;
    }
    settings.SetAt(parameter.name, value);
  }
  return S_OK;
}

void GeomodelUtil::ReleaseGeodatabaseRegistry(GeodatabaseSettings& settings) {
  settings.ForEach([](const wchar_t*, VARIANT* value) {
    if (!value) return;
    VariantClear(value);
    delete value;
  });
  settings.RemoveAll();
}

String GeomodelUtil::GetInstallDirectory() {
  CRegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, kRuntimeKey, KEY_READ) != ERROR_SUCCESS) return String(L"");
  wchar_t text[kTextRoom];
  DWORD bytes = sizeof text;
  if (key.QueryValue(text, L"InstallDir", &bytes) != ERROR_SUCCESS) return String(L"");
  return String(text);
}

}  // namespace geostore
