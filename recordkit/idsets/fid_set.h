// FIDSet: the in-memory set of object IDs, kept as bits of a sparse bit set so that every walk
// yields ascending IDs; with set algebra, copies, stream and XML forms. FIDSetEnum walks a set's
// live bits with a position of its own.
#pragma once
#include <interfaces/geodatabase/id_sets.h>
#include <interfaces/geodatabase/version_support.h>
#include <interfaces/system/clone.h>
#include <interfaces/xml/xml_serialize.h>
#include <platform/com_ptr.h>
#include <platform/stream.h>
#include <recordkitlib/block_bitset.h>

#include <framework/unknown.h>

#include "idsets/id_set_algebra.h"

namespace recordkit {

class FIDSet final : public framework::Unknown,
                     public IFIDSet2,
                     public IFIDSetOperator,
                     public IClone,
                     public IPersistStream,
                     public IDocumentVersionSupport,
                     public IXMLSerialize {
 public:
  explicit FIDSet(IUnknown* outer);
  ~FIDSet() override;

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"FIDSet"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  // IFIDSet, IFIDSet2
  HRESULT Add(LONG id) override;
  HRESULT Delete(LONG id) override;
  HRESULT Find(LONG id, VARIANT_BOOL* found) override;
  HRESULT Next(LONG* id) override;
  HRESULT Reset() override;
  HRESULT Count(LONG* count) override;
  HRESULT SetEmpty() override;
  HRESULT get_IDs(IEnumIDs** ids) override;

  // IFIDSetOperator
  HRESULT Union(IFIDSet* other, IFIDSet** result) override;
  HRESULT Intersect(IFIDSet* other, IFIDSet** result) override;
  HRESULT Difference(IFIDSet* other, IFIDSet** result) override;
  HRESULT SymmetricDifference(IFIDSet* other, IFIDSet** result) override;

  // IClone
  HRESULT Clone(IClone** copy) override;
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override;

  // IPersistStream
  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT IsDirty() override;
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

  // IDocumentVersionSupport
  HRESULT IsSupportedAtVersion(ovixTarvolaVersion release, VARIANT_BOOL* supported) override;
  HRESULT ConvertToSupportedObject(ovixTarvolaVersion release, IUnknown** substitute) override;

  // IXMLSerialize
  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;

  const recordkitlib::BlockBitset& Members() const { return members_; }

 private:
  HRESULT Combine(IFIDSet* other, IdSetOperation op, IFIDSet** result);

  recordkitlib::BlockBitset members_{-1};
  int64_t position_ = -1;  // -1 before the first member, -2 past the last
  bool changed_ = false;
};

class FIDSetEnum final : public framework::Unknown, public IEnumIDs {
 public:
  explicit FIDSetEnum(FIDSet* set);

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"FIDSetEnum"; }

  HRESULT Next(LONG* id) override;
  HRESULT Reset() override;

 private:
  ComPtr<IFIDSet2> hold_;  // keeps the set alive while the enumerator lives
  FIDSet* set_;
  int64_t position_ = -1;
};

}  // namespace recordkit
