#include "de_gdb_utilities.h"

#include <iterator>

namespace objects {

namespace {

// Indexed by the field type's value.
constexpr const wchar_t* kFieldTypeNames[] = {
    L"Short Integer", L"Long Integer", L"Float",  L"Double", L"Text",      L"Date", L"Object ID",
    L"Geometry",      L"Blob",         L"Raster", L"GUID",   L"Global ID", L"XML",
};

}  // namespace

HRESULT DEGdbUtilities::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IDEGdbUtilities)
    return AnswerInterface(static_cast<IDEGdbUtilities*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT DEGdbUtilities::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_DEGdbUtilities;
  return S_OK;
}

HRESULT DEGdbUtilities::GetFieldTypeDisplayName(LONG fieldType, BSTR* name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  if (fieldType < 0 || fieldType >= static_cast<LONG>(std::size(kFieldTypeNames)))
    return E_INVALIDARG;
  *name = SysAllocString(kFieldTypeNames[fieldType]);
  return *name ? S_OK : E_OUTOFMEMORY;
}

}  // namespace objects
