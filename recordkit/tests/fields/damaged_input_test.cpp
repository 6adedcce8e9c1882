// Damaged stream forms and XML documents of every schema class: each byte flipped in turn, and
// documents cut short. A damaged input either fails or loads an object that saves again; it
// never reads out of bounds (the sanitizers watch).
#include <interfaces/geodatabase/geometry_def.h>
#include <interfaces/geodatabase/indexes.h>

#include "schema_fixture.h"

namespace recordkit {

namespace {

class DamagedInputTest : public SchemaTest {
 protected:
  // A table's fields with a shape field, and an index over two of them, in a set.
  ComPtr<IIndexesEdit> Sample() {
    ComPtr<IGeometryDefEdit> def = New<IGeometryDefEdit>(CLSID_GeometryDef);
    def->put_GeometryType(ovixGeometryPolyline);
    def->put_GridCount(2);
    def->put_GridSize(0, 10);
    def->put_GridSize(1, 40);
    ComPtr<IFieldEdit> shape = NewField(L"Shape", ovixFieldTypeGeometry);
    shape->putref_GeometryDef(def.get());
    ComPtr<IFieldsEdit> fields = New<IFieldsEdit>(CLSID_Fields);
    fields->AddField(NewField(L"OBJECTID", ovixFieldTypeOID).get());
    fields->AddField(shape.get());
    fields->AddField(NewField(L"Name", ovixFieldTypeString).get());
    ComPtr<IIndexEdit> index = New<IIndexEdit>(CLSID_Index);
    index->putref_Fields(QueryAs<IFields>(fields.get()).get());
    ComPtr<IIndexesEdit> indexes = New<IIndexesEdit>(CLSID_Indexes);
    indexes->AddIndex(index.get());
    return indexes;
  }
};

TEST_F(DamagedInputTest, FlippedBytesFailOrLoadSomethingThatSaves) {
  ComPtr<IIndexesEdit> indexes = Sample();
  ComPtr<IIndex> index;
  indexes->get_Index(0, index.put());
  ComPtr<IFields> fields;
  index->get_Fields(fields.put());
  ComPtr<IField> shape;
  fields->get_Field(1, shape.put());
  ComPtr<IGeometryDef> def;
  shape->get_GeometryDef(def.put());
  struct Sampled {
    const CLSID* clsid;
    IUnknown* object;
  };
  for (Sampled s : {Sampled{&CLSID_Indexes, indexes.get()}, Sampled{&CLSID_Index, index.get()},
                    Sampled{&CLSID_Fields, fields.get()}, Sampled{&CLSID_Field, shape.get()},
                    Sampled{&CLSID_GeometryDef, def.get()}}) {
    const std::string bytes = Saved(s.object);
    for (size_t at = 0; at < bytes.size(); ++at) {
      std::string damaged = bytes;
      damaged[at] = static_cast<char>(damaged[at] ^ 0xFF);
      HRESULT hr = E_FAIL;
      ComPtr<IPersistStream> loaded = Loaded<IPersistStream>(*s.clsid, damaged, &hr);
      if (FAILED(hr)) continue;
      ComPtr<IStream> again;
      ASSERT_EQ(CreateMemoryStream(again.put()), S_OK);
      EXPECT_EQ(loaded->Save(again.get(), TRUE), S_OK) << "byte " << at;
    }
  }
}

TEST_F(DamagedInputTest, DocumentsCutShortAreRefused) {
  HRESULT hr = E_FAIL;
  std::string text = WriteXml(Sample().get(), &hr);
  ASSERT_EQ(hr, S_OK);
  ComPtr<IUnknown> read;
  ASSERT_EQ(ReadXml(text, &read), S_OK);
  EXPECT_TRUE(Equal(Sample().get(), read.get()));
  for (size_t length = 0; length < text.size(); length += 13) {
    EXPECT_TRUE(FAILED(ReadXml(text.substr(0, length), &read))) << length;
  }
}

}  // namespace

}  // namespace recordkit
