// The data file of a system table without a file: fields from the catalog, no rows, no writes.
#include "storage/virtual_datafile.h"

#include <ids/geodatabase/indexes.h>
#include <interfaces/geodatabase/result_codes.h>
#include <platform/com_ptr.h>
#include <platform/debug.h>
#include <zyqcore/create_instance.h>

#include <cwchar>

#include "storage/catalog.h"
#include "storage/scan_context.h"
#include "storage/workspace_seam.h"

namespace folderstore {

VirtualDatafile::VirtualDatafile(WorkspaceSeam* workspace, const String& tableName,
                                 const String& fileName)
    : Datafile(workspace, tableName, fileName) {}

HRESULT VirtualDatafile::Create(IFields*, const wchar_t*) { return S_OK; }

HRESULT VirtualDatafile::Open(Mode) {
  Catalog* catalog = workspace_ ? workspace_->GetCatalog() : nullptr;
  if (!catalog) return GDB_E_NO_CATALOG;
  ComPtr<IFields> fields;
  const HRESULT hr = catalog->GetVirtualTableFieldSet(tableName_, fields.put());
  if (FAILED(hr)) return hr;
  IFields2* fields2 = nullptr;
  const HRESULT asked = fields->QueryInterface(IID_IFields2, reinterpret_cast<void**>(&fields2));
  if (fields_) fields_->Release();
  fields_ = nullptr;
  if (FAILED(asked) || !fields2) {
    wchar_t iid[40] = L"";
    StringFromGUID2(IID_IFields2, iid, 40);
    wchar_t text[96];
    std::swprintf(text, 96, L"QueryInterface on %ls failed: %X\n", iid,
                  static_cast<unsigned>(asked));
    OutputDebugStringW(text);
    return S_OK;
  }
  fields_ = fields2;
  return S_OK;
}

HRESULT VirtualDatafile::ReadRow(ScanContext&, tagFieldValue*, LONG*) { return FGDB_S_END_OF_FILE; }

HRESULT VirtualDatafile::ReadNextRow(ScanContext&, tagFieldValue*, LONG*) {
  return FGDB_S_END_OF_FILE;
}

HRESULT VirtualDatafile::InsertRow(tagFieldValue*, LONG&, bool, bool) { return E_NOTIMPL; }

HRESULT VirtualDatafile::UpdateRow(ScanContext&, tagFieldValue*, LONG*) { return E_NOTIMPL; }

HRESULT VirtualDatafile::UpdateRows(ScanContext&, tagFieldValue*, LONG*) { return E_NOTIMPL; }

HRESULT VirtualDatafile::InitializeScanContext(ScanContext& context, LONG*) {
  auto* part = new VirtualContext();
  if (context.formatPart) context.formatPart->Release();
  context.formatPart = part;
  return S_OK;
}

HRESULT VirtualDatafile::SetupIndexes() {
  if (indexes_) return S_OK;
  IIndexes* indexes = nullptr;
  if (SUCCEEDED(ZyqCreateInstance(CLSID_Indexes, nullptr, CLSCTX_INPROC_SERVER, IID_IIndexes,
                                  reinterpret_cast<void**>(&indexes)))) {
    indexes_ = indexes;
  }
  return S_OK;
}

}  // namespace folderstore
