// DatasetTypeEnum: the stock enumeration of dataset types. Its producer fills it through Add;
// values added while it is being read are handed out when the walk reaches them.
#pragma once
#include <interfaces/geodatabase/datasets.h>

#include <vector>

#include <framework/unknown.h>

namespace recordkit {

class DatasetTypeEnum final : public framework::Unknown,
                              public IEnumDatasetType,
                              public IEnumDatasetTypeImpl {
 public:
  explicit DatasetTypeEnum(IUnknown* outer) : framework::Unknown(outer) { types_.reserve(16); }

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"DatasetTypeEnum"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT Next(ovixDatasetType* type) override;
  HRESULT Reset() override {
    position_ = 0;
    return S_OK;
  }
  HRESULT Add(ovixDatasetType type) override;

 private:
  std::vector<ovixDatasetType> types_;
  size_t position_ = 0;
};

}  // namespace recordkit
