// FdbUnknownDatasetName: the name of a dataset whose kind the system does not know. It carries a
// name, a name string and a workspace name so that the dataset can be listed, answers the category
// "Unknown Dataset" whatever category it is given, and refuses to be opened or typed.
#pragma once
#include <interfaces/geodatabase/names.h>
#include <recordkitlib/fdb_dataset_name.h>

#include <framework/unknown.h>

namespace recordkit {

class FdbUnknownDatasetName final : public framework::Unknown,
                                    public recordkitlib::FdbDatasetNameBase<IDatasetName> {
 public:
  explicit FdbUnknownDatasetName(IUnknown* outer) : framework::Unknown(outer) {}

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"FdbUnknownDatasetName"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  // Always GDB_E_UNKNOWN_DATASET_KIND, chained as error information; the result stays null.
  HRESULT Open(IUnknown** object) override;

  // Always GDB_E_UNKNOWN_DATASET_KIND, chained as error information; the type is -1.
  HRESULT get_Type(ovixDatasetType* type) override;
  HRESULT get_Category(BSTR* category) override;
  // The category is fixed; the text given is ignored.
  HRESULT put_Category(BSTR) override { return S_OK; }
};

}  // namespace recordkit
