#include "idsets/fid_set.h"

#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/objects/array.h>
#include <interfaces/xml/xml_serialize_data.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>
#include <platform/guarded.h>
#include <recordkitlib/recordkit_util.h>
#include <zyqcore/create_instance.h>
#include <zyqcore/stream_io.h>
#include <zyqcore/xml_namespace.h>

#include <new>

#include "fields/schema_support.h"

namespace recordkit {

namespace {

constexpr SHORT kStreamVersion = 1;
// Stream versions by document release: nothing is written for the first release.
constexpr SHORT kSaveVersions[] = {-1, 1};
constexpr int64_t kPastEnd = -2;

// One step of a walk over sparse bits from a position; -2 once the walk is over.
HRESULT Step(const recordkitlib::BlockBitset& bits, int64_t* position, LONG* id) {
  if (!id) return E_POINTER;
  *id = -1;
  if (*position == kPastEnd) return S_FALSE;
  *position = bits.GetNextSet(*position);
  if (*position < 0) {
    *position = kPastEnd;
    return S_FALSE;
  }
  *id = static_cast<LONG>(*position);
  return S_OK;
}

}  // namespace

FIDSet::FIDSet(IUnknown* outer) : framework::Unknown(outer) {}

FIDSet::~FIDSet() { members_.ClearAll(true); }

HRESULT FIDSet::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IFIDSet || riid == IID_IFIDSet2)
    return AnswerInterface(static_cast<IFIDSet2*>(this), object);
  if (riid == IID_IFIDSetOperator)
    return AnswerInterface(static_cast<IFIDSetOperator*>(this), object);
  if (riid == IID_IClone) return AnswerInterface(static_cast<IClone*>(this), object);
  if (riid == IID_IXMLSerialize) return AnswerInterface(static_cast<IXMLSerialize*>(this), object);
  if (riid == IID_IPersistStream || riid == IID_IPersist) {
    return AnswerInterface(static_cast<IPersistStream*>(this), object);
  }
  if (riid == IID_IDocumentVersionSupport)
    return AnswerInterface(static_cast<IDocumentVersionSupport*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT FIDSet::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_FIDSet;
  return S_OK;
}

HRESULT FIDSet::Add(LONG id) {
  if (id < 0) return recordkitlib::RecordkitUtil::ChainError(GDB_E_NEGATIVE_OBJECT_ID, IID_IFIDSet);
  bool wasSet = false;
  if (!members_.Set(id, &wasSet)) return E_OUTOFMEMORY;
  if (wasSet) return S_FALSE;
  changed_ = true;
  return S_OK;
}

HRESULT FIDSet::Delete(LONG id) { return id >= 0 && members_.Clear(id) ? S_OK : S_FALSE; }

HRESULT FIDSet::Find(LONG id, VARIANT_BOOL* found) {
  if (!found) return E_POINTER;
  *found = id >= 0 && members_.IsSet(id) ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT FIDSet::Next(LONG* id) { return Step(members_, &position_, id); }

HRESULT FIDSet::Reset() {
  position_ = -1;
  return S_OK;
}

HRESULT FIDSet::Count(LONG* count) {
  if (!count) return E_POINTER;
  *count = static_cast<LONG>(members_.Count(-1));
  return S_OK;
}

HRESULT FIDSet::SetEmpty() {
  members_.ClearAll(true);
  return S_OK;
}

HRESULT FIDSet::get_IDs(IEnumIDs** ids) {
  if (!ids) return E_POINTER;
  *ids = nullptr;
  FIDSetEnum* walk = new (std::nothrow) FIDSetEnum(this);
  if (!walk) return E_OUTOFMEMORY;
  *ids = walk;
  return S_OK;
}

HRESULT FIDSet::Combine(IFIDSet* other, IdSetOperation op, IFIDSet** result) {
  if (!other || !result) return E_POINTER;
  return Guarded([&] {
    ComPtr<IFIDSet2> partner;
    if (FAILED(other->QueryInterface(IID_IFIDSet2, partner.put_void())) || !partner) return E_FAIL;
    ComPtr<IEnumIDs> ids;
    HRESULT hr = partner->get_IDs(ids.put());
    if (FAILED(hr) || !ids) return FAILED(hr) ? hr : E_FAIL;
    recordkitlib::BlockBitset theirs(-1);
    if (FAILED(hr = idsets::CollectIds(ids.get(), &theirs))) return hr;
    FIDSet* made = new FIDSet(nullptr);
    ComPtr<IFIDSet> keep = ComPtr<IFIDSet>::Adopt(static_cast<IFIDSet2*>(made));
    // The result's bits are written directly, so it does not count as changed.
    hr = idsets::MergeAscending(
        idsets::WalkOf(members_), idsets::WalkOf(theirs), op,
        [made](LONG id) { return made->members_.Set(id) ? S_OK : E_OUTOFMEMORY; });
    if (FAILED(hr)) return hr;
    *result = keep.detach();
    return S_OK;
  });
}

HRESULT FIDSet::Union(IFIDSet* other, IFIDSet** result) {
  return Combine(other, IdSetOperation::Union, result);
}
HRESULT FIDSet::Intersect(IFIDSet* other, IFIDSet** result) {
  return Combine(other, IdSetOperation::Intersect, result);
}
HRESULT FIDSet::Difference(IFIDSet* other, IFIDSet** result) {
  return Combine(other, IdSetOperation::Difference, result);
}
HRESULT FIDSet::SymmetricDifference(IFIDSet* other, IFIDSet** result) {
  return Combine(other, IdSetOperation::SymmetricDifference, result);
}

HRESULT FIDSet::Clone(IClone** copy) {
  if (!copy) return E_POINTER;
  *copy = nullptr;
  FIDSet* made = new (std::nothrow) FIDSet(nullptr);
  if (!made) return E_OUTOFMEMORY;
  *copy = static_cast<IClone*>(made);
  return made->Assign(static_cast<IClone*>(this));
}

HRESULT FIDSet::Assign(IClone* source) {
  if (!source) return E_POINTER;
  ComPtr<IFIDSet> from;
  if (FAILED(source->QueryInterface(IID_IFIDSet, from.put_void())) || !from) return E_INVALIDARG;
  if (from.get() == static_cast<IFIDSet*>(static_cast<IFIDSet2*>(this))) return S_OK;
  members_.ClearAll(true);
  from->Reset();
  LONG id = -1;
  while (from->Next(&id) == S_OK) Add(id);  // negative IDs of a foreign source are skipped
  return S_OK;
}

HRESULT FIDSet::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  if (!other || !equal) return E_POINTER;
  *equal = VARIANT_FALSE;
  ComPtr<IFIDSet> partner;
  if (FAILED(other->QueryInterface(IID_IFIDSet, partner.put_void())) || !partner) return S_OK;
  LONG mine = 0, theirs = 0;
  Count(&mine);
  if (FAILED(partner->Count(&theirs)) || mine != theirs) return S_OK;
  Reset();
  LONG id = -1;
  while (Next(&id) == S_OK) {
    VARIANT_BOOL found = VARIANT_FALSE;
    if (FAILED(partner->Find(id, &found)) || found != VARIANT_TRUE) return S_OK;
  }
  *equal = VARIANT_TRUE;
  return S_OK;
}

HRESULT FIDSet::IsIdentical(IClone* other, VARIANT_BOOL* identical) {
  return schema::AnswerIdentical(this, other, identical);
}

HRESULT FIDSet::GetClassID(CLSID* clsid) { return GetCLSID(clsid); }

HRESULT FIDSet::IsDirty() { return changed_ ? S_OK : S_FALSE; }

HRESULT FIDSet::GetSizeMax(ULARGE_INTEGER* size) {
  if (size) size->QuadPart = 0;
  return E_NOTIMPL;
}

HRESULT FIDSet::Save(IStream* stream, BOOL clearDirty) {
  if (!stream) return E_POINTER;
  SHORT version =
      schema::SaveVersionFor(stream, kSaveVersions, static_cast<int32_t>(std::size(kSaveVersions)));
  if (version == -1) return S_OK;
  if (FAILED(ZyqStreamWrite(stream, &version, sizeof version))) return E_FAIL;
  Reset();
  LONG count = 0;
  Count(&count);
  if (FAILED(ZyqStreamWrite(stream, &count, sizeof count))) return E_FAIL;
  for (LONG i = 0; i < count; ++i) {
    LONG id = -1;
    if (Next(&id) != S_OK) return S_OK;
    if (FAILED(ZyqStreamWrite(stream, &id, sizeof id))) return E_FAIL;
  }
  if (clearDirty) changed_ = false;
  return S_OK;
}

HRESULT FIDSet::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  SHORT version = 0;
  if (FAILED(ZyqStreamRead(stream, &version, sizeof version)) || version > kStreamVersion)
    return E_FAIL;
  members_.ClearAll(true);
  LONG count = 0;
  if (FAILED(ZyqStreamRead(stream, &count, sizeof count))) return E_FAIL;
  // A count is trusted only as far as the stream still holds that many IDs.
  if (count > 0 && FAILED(schema::CheckStreamCount(stream, count, sizeof(LONG)))) return E_FAIL;
  for (LONG i = 0; i < count; ++i) {
    LONG id = -1;
    if (FAILED(ZyqStreamRead(stream, &id, sizeof id))) return E_FAIL;
    Add(id);
  }
  changed_ = false;
  return S_OK;
}

HRESULT FIDSet::IsSupportedAtVersion(ovixTarvolaVersion release, VARIANT_BOOL* supported) {
  if (!supported) return E_POINTER;
  *supported = release == ovixTarvolaVersion0 ? VARIANT_FALSE : VARIANT_TRUE;
  return S_OK;
}

HRESULT FIDSet::ConvertToSupportedObject(ovixTarvolaVersion, IUnknown** substitute) {
  return substitute ? S_OK : E_POINTER;
}

HRESULT FIDSet::Serialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  return Guarded([&] {
    Reset();
    ComPtr<ILongArray> array;
    HRESULT hr = ZyqCreateInstance(CLSID_LongArray, nullptr, CLSCTX_INPROC_SERVER, IID_ILongArray,
                                   array.put_void());
    if (FAILED(hr) || !array) return FAILED(hr) ? hr : E_FAIL;
    if (FAILED(hr = data->put_TypeName(BString(L"FIDSet"))) ||
        FAILED(hr = data->put_TypeNamespace(c_bstr_xml_ns_ovix))) {
      return hr;
    }
    LONG id = -1;
    while (Next(&id) == S_OK) {
      if (FAILED(hr = array->Add(id))) return hr;
    }
    hr = data->AddObject(BString(L"FIDArray"), array.get());
    return FAILED(hr) ? hr : S_OK;
  });
}

HRESULT FIDSet::Deserialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  return Guarded([&] {
    LONG index = -1;
    HRESULT hr = data->Find(BString(L"FIDArray"), &index);
    if (FAILED(hr)) return hr;
    if (hr != S_OK || index < 0) return E_FAIL;
    ComPtr<IUnknown> object;
    if (FAILED(
            hr = data->GetObject(index, c_bstr_xml_ns_ovix, BString(L"ArrayOfInt"), object.put())))
      return hr;
    ComPtr<ILongArray> array;
    if (!object || FAILED(object->QueryInterface(IID_ILongArray, array.put_void())) || !array)
      return E_FAIL;
    LONG count = 0;
    if (FAILED(hr = array->get_Count(&count))) return hr;
    members_.ClearAll(true);
    for (LONG i = 0; i < count; ++i) {
      LONG id = -1;
      if (FAILED(hr = array->get_Element(i, &id))) return hr;
      Add(id);
    }
    return S_OK;
  });
}

FIDSetEnum::FIDSetEnum(FIDSet* set)
    : framework::Unknown(nullptr), hold_(static_cast<IFIDSet2*>(set)), set_(set) {}

HRESULT FIDSetEnum::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IEnumIDs) return AnswerInterface(static_cast<IEnumIDs*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT FIDSetEnum::Next(LONG* id) { return Step(set_->Members(), &position_, id); }

HRESULT FIDSetEnum::Reset() {
  position_ = -1;
  return S_OK;
}

}  // namespace recordkit
