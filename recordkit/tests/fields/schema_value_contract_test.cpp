// The answers that fields, field sets, indexes and index sets give alike through IClone,
// IPersistStream and IXMLSerialize: missing pointers, objects of another class, the dirty flag
// around a save, release-0 documents and stream versions newer than the class writes.
#include <interfaces/geodatabase/indexes.h>
#include <interfaces/system/object_stream.h>
#include <interfaces/xml/xml_serialize.h>

#include <functional>

#include "schema_fixture.h"

namespace recordkit {

namespace {

class SchemaValueContractTest : public SchemaTest {
 protected:
  // A filled, dirty object of each class.
  static ComPtr<IUnknown> SampleField() {
    return QueryAs<IUnknown>(NewField(L"Owner", ovixFieldTypeString).get());
  }
  static ComPtr<IUnknown> SampleFields() {
    ComPtr<IFieldsEdit> set = New<IFieldsEdit>(CLSID_Fields);
    set->AddField(NewField(L"OBJECTID", ovixFieldTypeOID).get());
    set->AddField(NewField(L"Owner", ovixFieldTypeString).get());
    return QueryAs<IUnknown>(set.get());
  }
  static ComPtr<IUnknown> SampleIndex() {
    ComPtr<IIndexEdit> index = New<IIndexEdit>(CLSID_Index);
    index->put_Name(BString(L"ByOwner"));
    index->putref_Fields(QueryAs<IFields>(SampleFields().get()).get());
    return QueryAs<IUnknown>(index.get());
  }
  static ComPtr<IUnknown> SampleIndexes() {
    ComPtr<IIndexesEdit> set = New<IIndexesEdit>(CLSID_Indexes);
    set->AddIndex(QueryAs<IIndex>(SampleIndex().get()).get());
    return QueryAs<IUnknown>(set.get());
  }

  struct Case {
    const char* what;
    const CLSID* clsid;
    std::function<ComPtr<IUnknown>()> sample;
    USHORT newestVersion;
    // True when a release-0 document gets nothing of the object.
    bool skipsReleaseZero;
  };
  static std::vector<Case> Cases() {
    return {{"field", &CLSID_Field, SampleField, 2, true},
            {"field set", &CLSID_Fields, SampleFields, 2, true},
            {"index", &CLSID_Index, SampleIndex, 1, false},
            {"index set", &CLSID_Indexes, SampleIndexes, 1, false}};
  }
};

TEST_F(SchemaValueContractTest, CloneAnswersForMissingPointersAndOtherClasses) {
  std::vector<Case> cases = Cases();
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    ComPtr<IUnknown> object = c.sample();
    ComPtr<IClone> clone = QueryAs<IClone>(object.get());
    ComPtr<IClone> other = QueryAs<IClone>(cases[(i + 1) % cases.size()].sample().get());
    ComPtr<IClone> before;
    ASSERT_EQ(clone->Clone(before.put()), S_OK) << c.what;

    EXPECT_EQ(clone->Assign(nullptr), E_POINTER) << c.what;
    EXPECT_EQ(clone->Assign(other.get()), E_FAIL) << c.what;
    EXPECT_TRUE(Equal(object.get(), before.get()))
        << c.what << ": a refused source changes nothing";

    VARIANT_BOOL equal = VARIANT_TRUE;
    EXPECT_EQ(clone->IsEqual(other.get(), &equal), S_FALSE) << c.what;
    EXPECT_EQ(equal, VARIANT_FALSE) << c.what;
    equal = VARIANT_TRUE;
    EXPECT_EQ(clone->IsEqual(nullptr, &equal), S_FALSE) << c.what;
    EXPECT_EQ(equal, VARIANT_FALSE) << c.what;
    EXPECT_EQ(clone->IsEqual(before.get(), nullptr), E_POINTER) << c.what;
    EXPECT_EQ(clone->IsEqual(before.get(), &equal), S_OK) << c.what;
    EXPECT_EQ(equal, VARIANT_TRUE) << c.what;

    // Assigning an object of the same class copies it.
    ComPtr<IClone> target = New<IClone>(*c.clsid);
    EXPECT_EQ(target->Assign(clone.get()), S_OK) << c.what;
    EXPECT_TRUE(Equal(target.get(), object.get())) << c.what;
  }
}

TEST_F(SchemaValueContractTest, StreamAndXmlAnswers) {
  for (const Case& c : Cases()) {
    ComPtr<IUnknown> object = c.sample();
    ComPtr<IPersistStream> persist = QueryAs<IPersistStream>(object.get());
    ComPtr<IXMLSerialize> xml = QueryAs<IXMLSerialize>(object.get());
    EXPECT_EQ(persist->Save(nullptr, TRUE), E_POINTER) << c.what;
    EXPECT_EQ(persist->Load(nullptr), E_POINTER) << c.what;
    EXPECT_EQ(xml->Serialize(nullptr), E_POINTER) << c.what;
    EXPECT_EQ(xml->Deserialize(nullptr), E_POINTER) << c.what;

    // A save that keeps the dirty flag, then one that clears it; both write the same form.
    ASSERT_EQ(persist->IsDirty(), S_OK) << c.what;
    ComPtr<IStream> kept = StreamOf("");
    ComPtr<IStream> cleared = StreamOf("");
    EXPECT_EQ(persist->Save(kept.get(), FALSE), S_OK) << c.what;
    EXPECT_EQ(persist->IsDirty(), S_OK) << c.what;
    EXPECT_EQ(persist->Save(cleared.get(), TRUE), S_OK) << c.what;
    EXPECT_EQ(persist->IsDirty(), S_FALSE) << c.what;
    const std::string bytes = Contents(cleared.get());
    EXPECT_EQ(Contents(kept.get()), bytes) << c.what;

    // The version word leads the form; a newer one is refused and one the class writes is read.
    ASSERT_GE(bytes.size(), sizeof(USHORT)) << c.what;
    USHORT version = 0;
    bytes.copy(reinterpret_cast<char*>(&version), sizeof version);
    EXPECT_EQ(version, c.newestVersion) << c.what;
    std::string newer = bytes;
    const USHORT next = static_cast<USHORT>(c.newestVersion + 1);
    newer.replace(0, sizeof next, reinterpret_cast<const char*>(&next), sizeof next);
    HRESULT hr = S_OK;
    Loaded<IUnknown>(*c.clsid, newer, &hr);
    EXPECT_EQ(hr, E_FAIL) << c.what;
    ComPtr<IUnknown> loaded = Loaded<IUnknown>(*c.clsid, bytes, &hr);
    EXPECT_EQ(hr, S_OK) << c.what;
    EXPECT_TRUE(Equal(loaded.get(), object.get())) << c.what;

    if (c.skipsReleaseZero) {
      // A release-0 document gets nothing, and the object stays as dirty as it was.
      ComPtr<IUnknown> fresh = c.sample();
      ComPtr<IObjectStream> stream;
      ASSERT_EQ(CreateMemoryStream(stream.put()), S_OK);
      ASSERT_EQ(stream->put_DocumentVersion(ovixTarvolaVersion0), S_OK);
      ComPtr<IStream> release0 = QueryAs<IStream>(stream.get());
      EXPECT_EQ(QueryAs<IPersistStream>(fresh.get())->Save(release0.get(), TRUE), S_OK) << c.what;
      EXPECT_EQ(Contents(release0.get()), "") << c.what;
      EXPECT_EQ(QueryAs<IPersistStream>(fresh.get())->IsDirty(), S_OK) << c.what;
    }
  }
}

}  // namespace

}  // namespace recordkit
