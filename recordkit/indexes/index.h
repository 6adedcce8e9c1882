// Index: the definition of one attribute index (name, covered fields, unique, ascending). Without
// a given name it is named after its fields. It is also a geoprocessing value whose data type is
// IndexType.
#pragma once
#include <interfaces/geodatabase/gp_value.h>
#include <interfaces/geodatabase/indexes.h>
#include <interfaces/system/clone.h>
#include <interfaces/xml/xml_serialize.h>
#include <platform/com_ptr.h>
#include <platform/stream.h>
#include <recordkitlib/gp_value.h>
#include <zyqcore/string.h>

#include <framework/unknown.h>

namespace recordkit {

class Index final : public framework::Unknown,
                    public recordkitlib::GPValue,
                    public IIndexEdit,
                    public IClone,
                    public IXMLSerialize,
                    public IPersistStream {
 public:
  explicit Index(IUnknown* outer);

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"Index"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT get_Name(BSTR* name) override;
  HRESULT get_IsUnique(VARIANT_BOOL* unique) override;
  HRESULT get_IsAscending(VARIANT_BOOL* ascending) override;
  HRESULT get_Fields(IFields** fields) override;
  HRESULT put_Name(BSTR name) override;
  HRESULT put_IsUnique(VARIANT_BOOL unique) override;
  HRESULT put_IsAscending(VARIANT_BOOL ascending) override;
  HRESULT putref_Fields(IFields* fields) override;

  HRESULT IsEmpty(VARIANT_BOOL* empty) override;
  HRESULT Empty() override;
  HRESULT GetAsText(BSTR* text) override;
  HRESULT SetAsText(BSTR text, IGPMessage** message) override;
  HRESULT Describe(BSTR name, VARIANT* value) override;

  HRESULT Clone(IClone** clone) override;
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override;

  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT IsDirty() override;
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;

  // Copies a source index into a target that answers IIndexEdit; the field list is cloned.
  static HRESULT CopyIndex(IIndex* source, IUnknown* target);
  static HRESULT IsEqualIndex(IIndex* a, IIndex* b, VARIANT_BOOL* equal);

 private:
  HRESULT LoadContent(IStream* stream);

  String name_;
  bool explicitName_ = false;
  ComPtr<IFields> fields_;
  bool unique_ = false;
  bool ascending_ = true;
  bool dirty_ = false;
};

}  // namespace recordkit
