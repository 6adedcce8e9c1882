// recordkit's persistent collections: positions, references, growth, stream and XML forms, and the
// releases they can be written for.
#include <gtest/gtest.h>

#include <vector>

#include <interfaces/framework/class_id.h>
#include <platform/testing.h>
#include <test_support/debug_capture.h>
#include <test_support/persisted_forms.h>
#include <zyqcore/memory_stream.h>
#include <zyqcore/xml_namespace.h>

#include "collection_test_support.h"
#include "collections/recordkit_collections.h"
#include "placeholders/element_placeholder.h"

namespace recordkit {

namespace {

// A new RecordArray held by the test, with its concrete class for the growth checks.
struct Records {
  Records() {
    array = new RecordArray(nullptr);
    framework::HandOutNew(array, records.put());
  }
  LONG Count() const {
    LONG count = -1;
    records->get_Count(&count);
    return count;
  }
  std::vector<LONG> Values() const {
    std::vector<LONG> values;
    for (LONG i = 0; i < Count(); ++i) {
      ComPtr<IRecord> record;
      records->get_Element(i, record.put());
      values.push_back(RecordValue(record.get()));
    }
    return values;
  }
  RecordArray* array;
  ComPtr<IRecordArray> records;
};

ComPtr<IStream> NewStream(const std::vector<uint8_t>& bytes = {}) {
  return test_support::StreamOf(std::string(bytes.begin(), bytes.end()));
}

std::vector<uint8_t> Contents(IStream* stream) {
  const std::string bytes = test_support::StreamContents(stream);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

TEST(CollectionsTest, PositionsAndReferences) {
  Records c;
  ComPtr<IRecord> out;
  EXPECT_EQ(c.records->get_Element(0, out.put()), E_INVALIDARG);
  EXPECT_EQ(c.records->get_Element(-1, nullptr), E_POINTER);
  EXPECT_EQ(c.records->get_Count(nullptr), E_POINTER);
  EXPECT_EQ(c.records->Add(nullptr), E_POINTER);
  EXPECT_EQ(c.records->Insert(0, nullptr), E_POINTER);

  ComPtr<IRecord> a = NewRecord(1), b = NewRecord(2), d = NewRecord(3), e = NewRecord(4);
  EXPECT_EQ(c.records->Add(a.get()), S_OK);
  EXPECT_EQ(c.records->Insert(-1, b.get()), S_OK);
  EXPECT_EQ(c.records->Insert(2, d.get()), S_OK);
  EXPECT_EQ(c.records->Insert(0, e.get()), S_OK);
  EXPECT_EQ(c.Values(), (std::vector<LONG>{4, 1, 2, 3}));
  EXPECT_EQ(References(a.get()), 2);
  for (LONG bad : {-2, 5}) {
    EXPECT_EQ(c.records->Insert(bad, a.get()), E_INVALIDARG);
    EXPECT_EQ(References(a.get()), 2);
  }
  EXPECT_EQ(c.records->Remove(4), E_INVALIDARG);
  EXPECT_EQ(c.records->Remove(-1), E_INVALIDARG);

  // A member handed out stays after the caller lets it go.
  ASSERT_EQ(c.records->get_Element(1, out.put()), S_OK);
  EXPECT_EQ(References(a.get()), 3);
  out = nullptr;
  EXPECT_EQ(c.records->Remove(0), S_OK);
  EXPECT_EQ(References(e.get()), 1);
  EXPECT_EQ(c.Values(), (std::vector<LONG>{1, 2, 3}));
  EXPECT_EQ(c.records->RemoveAll(), S_OK);
  EXPECT_EQ(c.Count(), 0);
  for (IRecord* f : {a.get(), b.get(), d.get()}) EXPECT_EQ(References(f), 1);
  EXPECT_EQ(c.records->Add(a.get()), S_OK);  // a fresh buffer after RemoveAll
  EXPECT_EQ(c.array->Capacity(), 16);
}

TEST(CollectionsTest, StoreGrowsAndShrinksInSteps) {
  Records c;
  ComPtr<IRecord> record = NewRecord(0);
  EXPECT_EQ(c.array->Capacity(), 16);
  for (int i = 0; i < 17; ++i) c.records->Add(record.get());
  EXPECT_EQ(c.array->Capacity(), 32);
  for (int i = 17; i < 300; ++i) c.records->Add(record.get());
  EXPECT_EQ(c.array->Capacity(), 512);
  while (c.Count() > 256) c.records->Remove(0);
  EXPECT_EQ(c.array->Capacity(), 512);
  c.records->Remove(0);
  EXPECT_EQ(c.Count(), 255);
  EXPECT_EQ(c.array->Capacity(), 256);
  while (c.Count() > 1) c.records->Remove(0);
  EXPECT_EQ(c.array->Capacity(), 256);
  EXPECT_EQ(References(record.get()), 2);
}

TEST(CollectionsTest, AMemberThatFindsNoRoomIsLeftOutAndGivenBack) {
  Records c;
  ComPtr<IRecord> record = NewRecord(0);
  for (int i = 0; i < 16; ++i) c.records->Add(record.get());
  PlatformFailHeapAllocationsAfter(0);
  HRESULT hr = c.records->Add(record.get());
  PlatformFailHeapAllocationsAfter(-1);
  EXPECT_EQ(hr, E_OUTOFMEMORY);
  EXPECT_EQ(c.Count(), 16);
  EXPECT_EQ(References(record.get()), 17);
}

TEST(CollectionsTest, StreamFormRoundTripsAndRefusesWhatItCannotRead) {
  TestRecordClass creatable;
  Records c;
  ComPtr<IStream> empty = NewStream();
  ComPtr<IPersistStream> persist = QueryAs<IPersistStream>(c.records.get());
  ASSERT_EQ(persist->Save(empty.get(), TRUE), S_OK);
  EXPECT_EQ(Contents(empty.get()), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(persist->IsDirty(), S_FALSE);

  for (LONG v : {7, 8, 9}) c.records->Add(NewRecord(v).get());
  EXPECT_EQ(persist->IsDirty(), S_OK);
  ComPtr<IStream> saved = NewStream();
  ASSERT_EQ(persist->Save(saved.get(), FALSE), S_OK);
  EXPECT_EQ(persist->IsDirty(), S_OK);
  std::vector<uint8_t> bytes = Contents(saved.get());

  Records copy;
  ComPtr<IRecord> old = NewRecord(99);
  copy.records->Add(old.get());
  ComPtr<IPersistStream> copyPersist = QueryAs<IPersistStream>(copy.records.get());
  ASSERT_EQ(copyPersist->Load(NewStream(bytes).get()), S_OK);
  EXPECT_EQ(copy.Values(), (std::vector<LONG>{7, 8, 9}));
  EXPECT_EQ(References(old.get()), 1);
  EXPECT_EQ(copyPersist->IsDirty(), S_FALSE);

  struct Case {
    const char* name;
    std::vector<uint8_t> stream;
    HRESULT expected;  // S_OK, or the failure; failures other than a version leave a prefix
    std::vector<LONG> values;
  };
  std::vector<uint8_t> version0 = bytes;
  version0[0] = 0;
  std::vector<uint8_t> version2 = bytes;
  version2[0] = 2;
  std::vector<uint8_t> truncated(bytes.begin(), bytes.end() - 4);
  const Case cases[] = {
      {"version 0 reads like 1", version0, S_OK, {7, 8, 9}},
      {"version 2 is refused", version2, E_FAIL, {1}},
      {"count -1 is empty", {1, 0, 0xFF, 0xFF, 0xFF, 0xFF}, S_OK, {}},
      {"truncated third member", truncated, STG_E_READFAULT, {7, 8}},
      {"count far past the end", {1, 0, 0xFF, 0xFF, 0xFF, 0x7F}, STG_E_READFAULT, {}},
      {"no count", {1, 0}, STG_E_READFAULT, {1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Records target;
    target.records->Add(NewRecord(1).get());
    HRESULT hr = QueryAs<IPersistStream>(target.records.get())->Load(NewStream(k.stream).get());
    EXPECT_EQ(hr, k.expected);
    EXPECT_EQ(target.Values(), k.values);
  }
  EXPECT_EQ(persist->Load(nullptr), E_POINTER);
  EXPECT_EQ(persist->Save(nullptr, TRUE), E_POINTER);
}

TEST(CollectionsTest, AnAbsentMemberInAStreamFailsTheLoad) {
  TestRecordClass creatable;
  test_support::DebugCapture debug;
  // A stream claiming one member that is no object.
  ComPtr<IStream> stream = NewStream({1, 0, 1, 0, 0, 0});
  LARGE_INTEGER offset{};
  stream->Seek(offset, STREAM_SEEK_END, nullptr);
  ASSERT_EQ(SaveObject(nullptr, stream.get(), FALSE), S_OK);
  stream->Seek(offset, STREAM_SEEK_SET, nullptr);
  Records c;
  EXPECT_EQ(QueryAs<IPersistStream>(c.records.get())->Load(stream.get()), E_POINTER);
  EXPECT_EQ(c.Count(), 0);
  ASSERT_FALSE(debug.lines().empty());
  EXPECT_NE(debug.lines().back().find(L"QueryInterface on"), std::wstring::npos);
}

TEST(CollectionsTest, XmlFormNamesTheArrayAndReadsMembersByPosition) {
  Records c;
  ComPtr<IRecord> a = NewRecord(1), b = NewRecord(2);
  c.records->Add(a.get());
  c.records->Add(b.get());
  ComPtr<IXMLSerialize> xml = QueryAs<IXMLSerialize>(c.records.get());
  RecordingXmlData written;
  ASSERT_EQ(xml->Serialize(&written), S_OK);
  EXPECT_EQ(written.typeName, L"ArrayOfRecord");
  EXPECT_EQ(written.typeNamespace, c_xml_ns_ovix);
  ASSERT_EQ(written.children.size(), 2u);
  EXPECT_EQ(written.children[0].name, L"Record");
  EXPECT_EQ(written.children[1].object.get(), QueryAs<IUnknown>(b.get()).get());

  Records read;
  ComPtr<IRecord> old = NewRecord(5);
  read.records->Add(old.get());
  ComPtr<IPersistStream> readPersist = QueryAs<IPersistStream>(read.records.get());
  readPersist->Save(NewStream().get(), TRUE);
  ASSERT_EQ(QueryAs<IXMLSerialize>(read.records.get())->Deserialize(&written), S_OK);
  EXPECT_EQ(read.Values(), (std::vector<LONG>{1, 2}));
  EXPECT_EQ(References(old.get()), 1);
  EXPECT_EQ(readPersist->IsDirty(), S_OK);
  EXPECT_EQ(written.askedTypeName, L"Record");
  EXPECT_EQ(written.askedNamespace, c_xml_ns_ovix);

  // The writer's first failure stops the walk.
  RecordingXmlData failing;
  failing.failAddAt = 1;
  EXPECT_EQ(xml->Serialize(&failing), E_FAIL);
  EXPECT_EQ(failing.children.size(), 1u);
  EXPECT_EQ(xml->Serialize(nullptr), E_POINTER);
  EXPECT_EQ(xml->Deserialize(nullptr), E_POINTER);
}

TEST(CollectionsTest, FilterDefinitionsReadMembersThatCallThemselvesXmlFilterDef) {
  ComPtr<IFilterDefs> defs;
  framework::HandOutNew(new FilterDefs(nullptr), defs.put());
  ComPtr<IUnknown> member;
  framework::HandOutNew(new PersistentElementPlaceholder<XMLFilterDefTraits>(nullptr),
                        member.put());
  // The member writes its own type name.
  RecordingXmlData element;
  ASSERT_EQ(QueryAs<IXMLSerialize>(member.get())->Serialize(&element), S_OK);
  EXPECT_EQ(element.typeName, L"XMLFilterDef");

  RecordingXmlData document;
  document.children.push_back({L"FilterDef", member});
  ASSERT_EQ(QueryAs<IXMLSerialize>(defs.get())->Deserialize(&document), S_OK);
  EXPECT_EQ(document.askedTypeName, L"FilterDef");
  LONG count = 0;
  defs->get_Count(&count);
  EXPECT_EQ(count, 1);

  // A reader that gives no object for a member fails the read.
  RecordingXmlData hollow;
  hollow.children.push_back({L"FilterDef", nullptr});
  EXPECT_EQ(QueryAs<IXMLSerialize>(defs.get())->Deserialize(&hollow), E_POINTER);
  defs->get_Count(&count);
  EXPECT_EQ(count, 0);
}

template <class T>
ComPtr<IUnknown> NewCollection() {
  ComPtr<IUnknown> object;
  framework::HandOutNew(new T(nullptr), object.put());
  return object;
}

TEST(CollectionsTest, EachClassTellsItsIdentityAndReleases) {
  struct Case {
    const char* name;
    ComPtr<IUnknown> object;
    const CLSID* clsid;
    ovixTarvolaVersion minimum;
  };
  const Case cases[] = {
      {"FieldArray", NewCollection<FieldArray>(), &CLSID_FieldArray, ovixTarvolaVersion1},
      {"RecordArray", NewCollection<RecordArray>(), &CLSID_RecordArray, ovixTarvolaVersion1},
      {"FilterDefs", NewCollection<FilterDefs>(), &CLSID_FilterDefs, ovixTarvolaVersion2},
      {"WorkspaceFieldInfos", NewCollection<WorkspaceFieldInfos>(), &CLSID_WorkspaceFieldInfos,
       ovixTarvolaVersion4},
      {"AttachmentInfoArray", NewCollection<AttachmentInfoArray>(), &CLSID_AttachmentInfoArray,
       ovixTarvolaVersion4},
      {"AttachmentDataArray", NewCollection<AttachmentDataArray>(), &CLSID_AttachmentDataArray,
       ovixTarvolaVersion4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ComPtr<IPersistStream> persist = QueryAs<IPersistStream>(k.object.get());
    ComPtr<IPersist> plain = QueryAs<IPersist>(k.object.get());
    ASSERT_TRUE(persist && plain);
    EXPECT_EQ(static_cast<IUnknown*>(plain.get()), static_cast<IUnknown*>(persist.get()));
    CLSID clsid = GUID_NULL;
    ASSERT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, *k.clsid);
    EXPECT_EQ(persist->GetClassID(nullptr), E_POINTER);
    ULARGE_INTEGER size{};
    EXPECT_EQ(persist->GetSizeMax(&size), E_NOTIMPL);
    EXPECT_FALSE(QueryAs<ISupportErrorInfo>(k.object.get()));

    ComPtr<IDocumentVersionSupport> versions = QueryAs<IDocumentVersionSupport>(k.object.get());
    ASSERT_TRUE(versions);
    for (int release = ovixTarvolaVersion0; release <= ovixTarvolaVersionCurrent; ++release) {
      VARIANT_BOOL supported = 1;
      ASSERT_EQ(
          versions->IsSupportedAtVersion(static_cast<ovixTarvolaVersion>(release), &supported),
          S_OK);
      EXPECT_EQ(supported, release < k.minimum ? VARIANT_FALSE : VARIANT_TRUE) << release;
    }
    EXPECT_EQ(versions->IsSupportedAtVersion(ovixTarvolaVersion1, nullptr), E_POINTER);
    IUnknown* substitute = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(versions->ConvertToSupportedObject(ovixTarvolaVersion0, &substitute), S_OK);
    EXPECT_EQ(substitute, nullptr);
    BString ns;
    ASSERT_EQ(QueryAs<IXMLVersionSupport>(k.object.get())->get_MinNamespaceSupported(&ns), S_OK);
    EXPECT_STREQ(ns.get(), XmlNamespaceUtil::MapVersionToNamespace(k.minimum));

    RecordingXmlData written;
    ASSERT_EQ(QueryAs<IXMLSerialize>(k.object.get())->Serialize(&written), S_OK);
    EXPECT_EQ(written.typeNamespace, c_xml_ns_ovix);
    EXPECT_TRUE(written.children.empty());
  }
}

}  // namespace

}  // namespace recordkit
