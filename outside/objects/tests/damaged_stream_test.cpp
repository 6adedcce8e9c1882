// Every stream form read back from damaged bytes fails with a code: cut short anywhere, counts
// and lengths that claim more than the stream holds, negative counts, unknown versions.
#include <ids/objects/set.h>
#include <interfaces/objects/array.h>
#include <interfaces/objects/memory_blob_stream.h>
#include <interfaces/objects/property_set.h>
#include <interfaces/objects/uid.h>
#include <zyqcore/guid.h>
#include <zyqcore/variant.h>

#include <map>

#include "objects_fixture.h"

namespace {

class DamagedStreamTest : public ObjectsTest {
 protected:
  // One filled object of each class with a stream form.
  std::vector<std::pair<GUID, ComPtr<IUnknown>>> Samples() {
    ComPtr<IUIDAdmin> uid = New<IUIDAdmin>(CLSID_UID);
    uid->put_GUID(&CLSID_Set);
    ComPtr<IPropertySet> set = New<IPropertySet>(CLSID_PropertySet);
    set->SetProperty(BString(L"USER"), Variant(L"ann"));
    set->SetProperty(BString(L"ID"), Variant(static_cast<IUnknown*>(uid.get())));
    ComPtr<IArray> array = New<IArray>(CLSID_Array);
    array->Add(uid.get());
    array->Add(nullptr);
    ComPtr<ILongArray> longs = New<ILongArray>(CLSID_LongArray);
    longs->Add(1);
    longs->Add(2);
    ComPtr<IStringArray> texts = New<IStringArray>(CLSID_StringArray);
    texts->Add(BString(L"abc"));
    texts->Add(nullptr);
    ComPtr<IMemoryBlobStream> blob = New<IMemoryBlobStream>(CLSID_MemoryBlobStream);
    const BYTE bytes[] = {1, 2, 3, 4, 5};
    blob->ImportFromMemory(bytes, sizeof bytes);
    return {{CLSID_UID, QueryAs<IUnknown>(uid.get())},
            {CLSID_PropertySet, QueryAs<IUnknown>(set.get())},
            {CLSID_Array, QueryAs<IUnknown>(array.get())},
            {CLSID_LongArray, QueryAs<IUnknown>(longs.get())},
            {CLSID_StringArray, QueryAs<IUnknown>(texts.get())},
            {CLSID_MemoryBlobStream, QueryAs<IUnknown>(blob.get())}};
  }
};

TEST_F(DamagedStreamTest, EveryCutShortFormFails) {
  for (const auto& [clsid, object] : Samples()) {
    const std::vector<BYTE> data = OwnData(object.get());
    ASSERT_EQ(LoadOwn(clsid, data), S_OK);
    for (size_t cut = 0; cut < data.size(); ++cut) {
      const std::vector<BYTE> shorter(data.begin(),
                                      data.begin() + static_cast<std::ptrdiff_t>(cut));
      EXPECT_TRUE(FAILED(LoadOwn(clsid, shorter)))
          << Guid(clsid).ToString().c_str() << " cut at " << cut;
    }
  }
}

TEST_F(DamagedStreamTest, CountsVersionsAndNamesThatCannotBeTrustedFail) {
  std::map<GUID, std::vector<BYTE>, bool (*)(const GUID&, const GUID&)> data(
      [](const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof a) < 0; });
  for (const auto& [clsid, object] : Samples()) data[clsid] = OwnData(object.get());

  auto patched = [](std::vector<BYTE> bytes, size_t offset, const void* value, size_t size) {
    std::memcpy(bytes.data() + offset, value, size);
    return bytes;
  };
  const SHORT newerVersion = 2;
  const int32_t huge = 0x7FFFFFFF, negative = -1, oneTooMany = 3;
  // The count (or byte length) follows the 2-byte version in every form but the identifier's.
  struct Case {
    GUID clsid;
    size_t offset;
    const void* value;
    size_t size;
  };
  const Case cases[] = {
      {CLSID_UID, 0, &newerVersion, sizeof newerVersion},
      {CLSID_PropertySet, 0, &newerVersion, sizeof newerVersion},
      {CLSID_PropertySet, 2, &huge, sizeof huge},
      {CLSID_PropertySet, 2, &negative, sizeof negative},
      {CLSID_PropertySet, 2, &oneTooMany, sizeof oneTooMany},
      {CLSID_Array, 2, &huge, sizeof huge},
      {CLSID_Array, 2, &negative, sizeof negative},
      {CLSID_Array, 2, &oneTooMany, sizeof oneTooMany},
      {CLSID_LongArray, 2, &huge, sizeof huge},
      {CLSID_LongArray, 2, &negative, sizeof negative},
      {CLSID_StringArray, 2, &huge, sizeof huge},
      {CLSID_StringArray, 2, &oneTooMany, sizeof oneTooMany},
      {CLSID_MemoryBlobStream, 0, &newerVersion, sizeof newerVersion},
      {CLSID_MemoryBlobStream, 2, &huge, sizeof huge},
      {CLSID_MemoryBlobStream, 2, &negative, sizeof negative},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(FAILED(LoadOwn(c.clsid, patched(data[c.clsid], c.offset, c.value, c.size))))
        << Guid(c.clsid).ToString().c_str() << " at " << c.offset;
  }
}

TEST_F(DamagedStreamTest, PropertyNamesWrittenTwiceOrEmptyFail) {
  ComPtr<IPropertySet> set = New<IPropertySet>(CLSID_PropertySet);
  ASSERT_TRUE(set);
  ASSERT_EQ(set->SetProperty(BString(L"a"), Variant(int32_t{1})), S_OK);
  ASSERT_EQ(set->SetProperty(BString(L"B"), Variant(int32_t{2})), S_OK);
  std::vector<BYTE> data = OwnData(set.get());
  // Layout: version (2), count (4), then per property a name record (4-byte length, 4-byte
  // characters) and a variant (2-byte type, 4-byte value).
  const size_t secondName = 2 + 4 + (4 + 4) + (2 + 4) + 4;
  std::vector<BYTE> twice = data;
  const wchar_t firstAgain = L'A';  // the first name in another case
  std::memcpy(twice.data() + secondName, &firstAgain, sizeof firstAgain);
  ASSERT_EQ(LoadOwn(CLSID_PropertySet, data), S_OK);
  EXPECT_EQ(LoadOwn(CLSID_PropertySet, twice), E_FAIL);
  std::vector<BYTE> empty(data.begin(), data.begin() + 6);
  const BYTE emptyName[] = {0, 0, 0, 0, VT_I4, 0, 1, 0, 0, 0};
  empty.insert(empty.end(), std::begin(emptyName), std::end(emptyName));
  const int32_t one = 1;
  std::memcpy(empty.data() + 2, &one, sizeof one);
  EXPECT_EQ(LoadOwn(CLSID_PropertySet, empty), E_FAIL);
}

TEST_F(DamagedStreamTest, AFailedLoadLeavesTheObjectAsItWas) {
  ComPtr<ILongArray> array = New<ILongArray>(CLSID_LongArray);
  ASSERT_TRUE(array);
  ASSERT_EQ(array->Add(5), S_OK);
  std::vector<BYTE> data = OwnData(array.get());
  data.pop_back();
  ComPtr<IStream> stream;
  ASSERT_EQ(CreateMemoryStream(stream.put()), S_OK);
  ASSERT_EQ(ZyqStreamWrite(stream.get(), data.data(), static_cast<ULONG>(data.size())), S_OK);
  ASSERT_EQ(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr), S_OK);
  EXPECT_TRUE(FAILED(QueryAs<IPersistStream>(array.get())->Load(stream.get())));
  LONG count = 0, value = 0;
  ASSERT_EQ(array->get_Count(&count), S_OK);
  ASSERT_EQ(array->get_Element(0, &value), S_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(value, 5);
}

}  // namespace
