#include "id_set_test_support.h"

#include <zyqcore/memory_stream.h>
#include <zyqcore/stream_io.h>

#include <algorithm>

#include "idsets/fid_set.h"
#include "idsets/record_number_set.h"

namespace {

template <class T>
IUnknown* NewFactory() {
  return new ClassFactory<T>();
}

// Walks a vector with a position of its own.
class ListedEnum final : public IEnumIDs {
 public:
  explicit ListedEnum(ComPtr<IFIDSet> owner, const std::vector<LONG>* ids) : owner_(std::move(owner)), ids_(ids) {}
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid != IID_IUnknown && riid != IID_IEnumIDs) return E_NOINTERFACE;
    *object = static_cast<IEnumIDs*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT Next(LONG* id) override {
    if (!id) return E_POINTER;
    *id = -1;
    if (position_ >= ids_->size()) return S_FALSE;
    *id = (*ids_)[position_++];
    return S_OK;
  }
  HRESULT Reset() override {
    position_ = 0;
    return S_OK;
  }

 private:
  ComPtr<IFIDSet> owner_;
  const std::vector<LONG>* ids_;
  size_t position_ = 0;
  ULONG refs_ = 1;
};

}  // namespace

void IdSetTest::SetUp() {
  recordkit_ = std::make_unique<RegisteredRecordkit>();
  ASSERT_EQ(recordkit_->registered(), S_OK);
  for (auto [clsid, factory] : {std::pair{&CLSID_FIDSet, NewFactory<FIDSet>()},
                                std::pair{&CLSID_RecordNumberSet, NewFactory<RecordNumberSet>()}}) {
    ComPtr<IUnknown> held = ComPtr<IUnknown>::Adopt(factory);
    classes_.push_back(std::make_unique<test_support::ProcessClass>(*clsid, held.get()));
  }
}

void IdSetTest::TearDown() {
  classes_.clear();
  recordkit_.reset();
}

ComPtr<IFIDSet> IdSetTest::NewFIDSet(const std::vector<LONG>& ids) {
  ComPtr<IFIDSet> set = Create<IFIDSet>(CLSID_FIDSet);
  EXPECT_TRUE(set);
  for (LONG id : ids) EXPECT_TRUE(SUCCEEDED(set->Add(id))) << id;
  return set;
}

ComPtr<IRecordNumberSet> IdSetTest::NewRecordNumberSet(LONG minimum, LONG maximum, const std::vector<LONG>& members) {
  ComPtr<IRecordNumberSet> set = Create<IRecordNumberSet>(CLSID_RecordNumberSet);
  EXPECT_TRUE(set);
  EXPECT_EQ(set->SetBounds(minimum, maximum), S_OK);
  for (LONG id : members) EXPECT_TRUE(SUCCEEDED(set->Add(id))) << id;
  return set;
}

std::vector<LONG> IdSetTest::IdsOf(IUnknown* set) {
  std::vector<LONG> out;
  ComPtr<IFIDSet2> ids = QueryAs<IFIDSet2>(set);
  ComPtr<IEnumIDs> walk;
  if (!ids || FAILED(ids->get_IDs(walk.put())) || !walk) {
    ADD_FAILURE() << "no enumerator";
    return out;
  }
  LONG id = -1;
  while (walk->Next(&id) == S_OK) out.push_back(id);
  EXPECT_EQ(id, -1);
  return out;
}

std::string IdSetTest::Contents(IStream* stream) {
  STATSTG stat{};
  EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  std::string bytes(static_cast<size_t>(stat.cbSize.QuadPart), '\0');
  EXPECT_EQ(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr), S_OK);
  if (!bytes.empty()) {
    EXPECT_EQ(ZyqStreamRead(stream, bytes.data(), static_cast<ULONG>(bytes.size())), S_OK);
  }
  return bytes;
}

ComPtr<IStream> IdSetTest::StreamOf(const std::string& bytes) {
  ComPtr<IStream> stream;
  EXPECT_EQ(CreateMemoryStream(stream.put()), S_OK);
  if (!bytes.empty()) {
    EXPECT_EQ(ZyqStreamWrite(stream.get(), bytes.data(), static_cast<ULONG>(bytes.size())), S_OK);
  }
  EXPECT_EQ(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr), S_OK);
  return stream;
}

ComPtr<IFIDSet> ListedIdSet::Make(std::vector<LONG> ids) {
  return ComPtr<IFIDSet>::Adopt(new ListedIdSet(std::move(ids)));
}

HRESULT ListedIdSet::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (riid != IID_IUnknown && riid != IID_IFIDSet && riid != IID_IFIDSet2) return E_NOINTERFACE;
  *object = static_cast<IFIDSet2*>(this);
  AddRef();
  return S_OK;
}

ULONG ListedIdSet::Release() {
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT ListedIdSet::Add(LONG id) {
  ids_.push_back(id);
  return S_OK;
}

HRESULT ListedIdSet::Find(LONG id, VARIANT_BOOL* found) {
  if (!found) return E_POINTER;
  *found = std::find(ids_.begin(), ids_.end(), id) != ids_.end() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT ListedIdSet::Next(LONG* id) {
  if (!id) return E_POINTER;
  *id = -1;
  if (position_ >= ids_.size()) return S_FALSE;
  *id = ids_[position_++];
  return S_OK;
}

HRESULT ListedIdSet::Reset() {
  position_ = 0;
  return S_OK;
}

HRESULT ListedIdSet::Count(LONG* count) {
  if (!count) return E_POINTER;
  *count = static_cast<LONG>(ids_.size());
  return S_OK;
}

HRESULT ListedIdSet::SetEmpty() {
  ids_.clear();
  return S_OK;
}

HRESULT ListedIdSet::get_IDs(IEnumIDs** ids) {
  if (!ids) return E_POINTER;
  *ids = new ListedEnum(ComPtr<IFIDSet>(this), &ids_);
  return S_OK;
}
