// The collections through the registry with recordkit's own element classes: an object stream and
// a real XML document, each written and read back.
#include <gtest/gtest.h>

#include <string>

#include <ids/geodatabase/xml_filter_def.h>
#include <interfaces/geodatabase/collections.h>
#include <test_support/persisted_forms.h>
#include <zyqcore/memory_stream.h>

#include "recordkit_library.h"

namespace recordkit {

namespace {

// What a test does with a collection of one kind.
template <class ICollection, class IElement>
struct Typed {
  // Adds `members` new objects of the element class; false when any step fails.
  static bool Fill(IUnknown* collection, REFCLSID elementClass, int members) {
    ComPtr<ICollection> list = QueryAs<ICollection>(collection);
    if (!list) return false;
    for (int i = 0; i < members; ++i) {
      ComPtr<IElement> element = Create<IElement>(elementClass);
      if (!element || FAILED(list->Add(element.get()))) return false;
    }
    return true;
  }
  // The number of members that answer the element interface and are of the element class; -1 when
  // the collection cannot be read.
  static LONG Members(IUnknown* collection, REFCLSID elementClass) {
    ComPtr<ICollection> list = QueryAs<ICollection>(collection);
    LONG count = -1;
    if (!list || FAILED(list->get_Count(&count))) return -1;
    LONG good = 0;
    for (LONG i = 0; i < count; ++i) {
      ComPtr<IElement> element;
      CLSID clsid = GUID_NULL;
      ComPtr<IPersist> persist;
      if (SUCCEEDED(list->get_Element(i, element.put())) &&
          (persist = QueryAs<IPersist>(element.get())) && SUCCEEDED(persist->GetClassID(&clsid)) &&
          clsid == elementClass) {
        ++good;
      }
    }
    return good;
  }
};

struct CollectionCase {
  const char* name;
  const CLSID* collection;
  const CLSID* element;
  bool (*fill)(IUnknown*, REFCLSID, int);
  LONG (*members)(IUnknown*, REFCLSID);
  const char* collectionType;  // the XML type the collection writes
  const char* elementType;     // the XML type each member writes for itself
};

template <class C, class E>
constexpr auto kFill = &Typed<C, E>::Fill;
template <class C, class E>
constexpr auto kMembers = &Typed<C, E>::Members;

const CollectionCase kCases[] = {
    {"FilterDefs", &CLSID_FilterDefs, &CLSID_XMLFilterDef, kFill<IFilterDefs, IFilterDef>,
     kMembers<IFilterDefs, IFilterDef>, "ArrayOfFilterDef", "XMLFilterDef"},
    {"RecordArray", &CLSID_RecordArray, &CLSID_Record, kFill<IRecordArray, IRecord>,
     kMembers<IRecordArray, IRecord>, "ArrayOfRecord", "Record"},
    {"AttachmentInfoArray", &CLSID_AttachmentInfoArray, &CLSID_AttachmentInfo,
     kFill<IAttachmentInfoArray, IAttachmentInfo>, kMembers<IAttachmentInfoArray, IAttachmentInfo>,
     "ArrayOfAttachmentInfo", "AttachmentInfo"},
    {"AttachmentDataArray", &CLSID_AttachmentDataArray, &CLSID_AttachmentData,
     kFill<IAttachmentDataArray, IAttachmentData>, kMembers<IAttachmentDataArray, IAttachmentData>,
     "ArrayOfAttachmentData", "AttachmentData"},
};

class CollectionDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(library_.registered(), S_OK); }
  RegisteredRecordkit library_;
};

TEST_F(CollectionDocumentTest, ObjectStreamsRecreateTheMembersByClass) {
  for (const CollectionCase& c : kCases) {
    SCOPED_TRACE(c.name);
    ComPtr<IUnknown> collection = Create<IUnknown>(*c.collection);
    ASSERT_TRUE(collection && c.fill(collection.get(), *c.element, 3));
    ComPtr<IStream> stream;
    ASSERT_EQ(CreateMemoryStream(stream.put()), S_OK);
    ASSERT_EQ(SaveObject(collection.get(), stream.get(), TRUE), S_OK);
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    ComPtr<IUnknown> read;
    ASSERT_EQ(LoadObject(read.put(), IID_IUnknown, stream.get()), S_OK);
    ASSERT_TRUE(read);
    EXPECT_NE(read.get(), collection.get());
    EXPECT_EQ(c.members(read.get(), *c.element), 3);
  }
}

TEST_F(CollectionDocumentTest, XmlDocumentsReadMembersWhateverTypeTheyWroteThemselvesAs) {
  for (const CollectionCase& c : kCases) {
    SCOPED_TRACE(c.name);
    ComPtr<IUnknown> collection = Create<IUnknown>(*c.collection);
    ASSERT_TRUE(collection && c.fill(collection.get(), *c.element, 2));
    HRESULT written = E_FAIL;
    std::string text =
        test_support::WriteXmlText(collection.get(), &written, {.elementName = L"Collection"});
    ASSERT_EQ(written, S_OK);
    EXPECT_NE(text.find(c.collectionType), std::string::npos) << text;
    EXPECT_NE(text.find(c.elementType), std::string::npos) << text;

    ComPtr<IUnknown> read;
    ASSERT_EQ(test_support::ReadXmlText(text, &read), S_OK);
    ASSERT_TRUE(read);
    EXPECT_EQ(c.members(read.get(), *c.element), 2);
  }
}

}  // namespace

}  // namespace recordkit
