// IndexSet: the ordered list of index definitions of a table. It finds indexes by name and by
// covered field, compares and deep-copies whole lists, and persists them.
#pragma once
#include <interfaces/geodatabase/indexes.h>
#include <interfaces/system/clone.h>
#include <interfaces/xml/xml_serialize.h>
#include <platform/com_ptr.h>
#include <platform/stream.h>

#include <vector>

#include <framework/unknown.h>

#include "fields/schema_support.h"

namespace recordkit {

class IndexSet final : public framework::Unknown,
                       public IIndexesEdit,
                       public IClone,
                       public IXMLSerialize,
                       public IPersistStream {
 public:
  explicit IndexSet(IUnknown* outer);

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"IndexSet"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT get_IndexCount(LONG* count) override;
  HRESULT get_Index(LONG index, IIndex** value) override;
  HRESULT FindIndex(BSTR name, LONG* index) override;
  HRESULT FindIndexesByFieldName(BSTR fieldName, IEnumIndex** indexes) override;
  HRESULT put_IndexCount(LONG count) override;
  HRESULT putref_Index(LONG index, IIndex* value) override;
  HRESULT AddIndex(IIndex* value) override;
  HRESULT DeleteIndex(IIndex* value) override;
  HRESULT DeleteAllIndexes() override;

  HRESULT Clone(IClone** clone) override;
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override;

  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;

  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT IsDirty() override;
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

  // Copies a source list into a target that answers IIndexesEdit; every index is cloned.
  static HRESULT CopyIndexSet(IIndexes* source, IUnknown* target);

 private:
  // The position of the first slot that holds the index or an index equal to it, or -1.
  LONG Find(IIndex* index);

  schema::Slots<IIndex> slots_;
  bool dirty_ = false;
};

}  // namespace recordkit
