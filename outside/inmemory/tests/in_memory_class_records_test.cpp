// The in-memory class's record bytes, seen from inside: the encoding of each value type, fields
// without a value in the row, objects that are not blobs, partial rewrites, object-ID numbering,
// walks over rows, and shapes of release-9.1 classes.
#include <gtest/gtest.h>

#include <geostore/inmemory/na91_shape_compressor.h>
#include <interfaces/geodatabase/geometry_def.h>
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geometry/shape.h>
#include <interfaces/objects/memory_blob_stream.h>
#include <platform/bstring.h>
#include <platform/errorinfo.h>
#include <test_support/registered_libraries.h>
#include <zyqcore/variant.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/in_memory_class.h"

namespace inmemory {
namespace {

using test_support::CreateObject;

ComPtr<IField> NewField(const wchar_t* name, ovixFieldType type,
                        IGeometryDef* definition = nullptr) {
  ComPtr<IFieldEdit> field = CreateObject<IFieldEdit>(CLSID_Field);
  EXPECT_EQ(field->put_Name(BString(name)), S_OK);
  EXPECT_EQ(field->put_Type(type), S_OK);
  if (definition) {
    EXPECT_EQ(field->putref_GeometryDef(definition), S_OK);
  }
  return QueryAs<IField>(field.get());
}

// Value slots that free what they hold.
struct Values {
  explicit Values(size_t count) : slots(count) {
    for (auto& slot : slots) VariantInit(&slot.value);
  }
  ~Values() {
    for (auto& slot : slots) VariantClear(&slot.value);
  }
  VARIANT& operator[](size_t i) { return slots[i].value; }
  std::vector<tagFieldValue> slots;
};

class InMemoryClassRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(libraries_.registered(), S_OK);
    SetErrorInfo(0, nullptr);
  }

  // A table of the given fields, the object-ID field first.
  ComPtr<InMemoryClass> NewTable(std::vector<ComPtr<IField>> fields, LONG shapeField = -1) {
    ComPtr<IFieldsEdit> set = CreateObject<IFieldsEdit>(CLSID_Fields);
    for (auto& field : fields) EXPECT_EQ(set->AddField(field.get()), S_OK);
    auto made = ComPtr<InMemoryClass>::Adopt(new InMemoryClass(nullptr));
    EXPECT_EQ(made->Create(nullptr, BString(L"t"), QueryAs<IFields>(set.get()).get(), shapeField,
                           CLSID_Row),
              S_OK);
    return made;
  }

  static ComPtr<IGeometryDef> PointDefinition(ISpatialReference* reference) {
    ComPtr<IGeometryDefEdit> definition = CreateObject<IGeometryDefEdit>(CLSID_GeometryDef);
    EXPECT_EQ(definition->put_GeometryType(ovixGeometryPoint), S_OK);
    EXPECT_EQ(definition->putref_SpatialReference(reference), S_OK);
    return QueryAs<IGeometryDef>(definition.get());
  }

  static std::vector<uint8_t> RecordBytes(InMemoryClass* table, LONG oid) {
    geostore::RowRecord_st* record = nullptr;
    EXPECT_EQ(table->GetRecordByOID(oid, &record), S_OK);
    if (!record || !record->storage) return {};
    return std::vector<uint8_t>(record->storage->data,
                                record->storage->data + record->storage->length);
  }

  test_support::RegisteredLibraries libraries_{"ovix_strataform", "ovix_objects", "ovix_xml",
                                               "ovix_geometry", "ovix_recordkit"};
};

TEST_F(InMemoryClassRecordsTest, EachValueIsItsTypeTagAndItsValuePart) {
  auto table =
      NewTable({NewField(L"OID", ovixFieldTypeOID), NewField(L"S", ovixFieldTypeSmallInteger),
                NewField(L"T", ovixFieldTypeString), NewField(L"D", ovixFieldTypeDate)});
  Values values(4);
  values[1].vt = VT_I2;
  values[1].iVal = 7;
  values[2].vt = VT_BSTR;
  values[2].bstrVal = SysAllocString(L"abc");
  values[3].vt = VT_NULL;
  LONG oid = 0;
  ASSERT_EQ(table->InsertRecord(values.slots.data(), nullptr, &oid), S_OK);
  EXPECT_EQ(oid, 1);
  const std::vector<uint8_t> bytes = RecordBytes(table.get(), 1);
  ASSERT_EQ(bytes.size(), 28u);
  const std::vector<uint8_t> expected{1,   0, 0, 0, 2,   0, 7, 0, 8,   0, 3, 0, 0, 0,
                                      'a', 0, 0, 0, 'b', 0, 0, 0, 'c', 0, 0, 0, 1, 0};
  EXPECT_EQ(bytes, expected);
}

TEST_F(InMemoryClassRecordsTest, FieldsWithoutAValueInANewRecordAreStoredAsNulls) {
  // The row carries values for the object ID, B and C only: A keeps no place of its own in it.
  auto table =
      NewTable({NewField(L"OID", ovixFieldTypeOID), NewField(L"A", ovixFieldTypeInteger),
                NewField(L"B", ovixFieldTypeString), NewField(L"C", ovixFieldTypeInteger)});
  Values sparse(3);
  sparse[1].vt = VT_BSTR;
  sparse[1].bstrVal = SysAllocString(L"kept in place");
  sparse[2].vt = VT_I4;
  sparse[2].lVal = 5;
  const LONG map[] = {0, -1, 1, 2};
  ASSERT_EQ(table->InsertRecordWithOID(sparse.slots.data(), map, 9), S_OK);
  Values read(4);
  ASSERT_EQ(table->GetValues(9, read.slots.data(), nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(read[0].lVal, 9);
  EXPECT_EQ(read[1].vt, VT_NULL);
  EXPECT_STREQ(read[2].bstrVal, L"kept in place");
  EXPECT_EQ(read[3].lVal, 5);
}

TEST_F(InMemoryClassRecordsTest, AValueHoldingNoBlobIsStoredAsNullAndTheNextValuesKeepTheirPlace) {
  auto table =
      NewTable({NewField(L"OID", ovixFieldTypeOID), NewField(L"Blob", ovixFieldTypeBlob),
                NewField(L"Other", ovixFieldTypeBlob), NewField(L"After", ovixFieldTypeString)});
  ComPtr<IUnknown> notABlob = CreateObject<IUnknown>(CLSID_Fields);
  Values values(4);
  values[1].vt = VT_UNKNOWN;  // no object at all
  values[2].vt = VT_UNKNOWN;
  values[2].punkVal = notABlob.detach();
  values[3].vt = VT_BSTR;
  values[3].bstrVal = SysAllocString(L"after");
  LONG oid = 0;
  ASSERT_EQ(table->InsertRecord(values.slots.data(), nullptr, &oid), S_OK);
  Values read(4);
  ASSERT_EQ(table->GetValues(oid, read.slots.data(), nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(read[1].vt, VT_NULL);
  EXPECT_EQ(read[2].vt, VT_NULL);
  EXPECT_STREQ(read[3].bstrVal, L"after");
}

TEST_F(InMemoryClassRecordsTest, APartialRewriteLeavesTheOtherFieldsByteForByte) {
  auto table =
      NewTable({NewField(L"OID", ovixFieldTypeOID), NewField(L"Blob", ovixFieldTypeBlob),
                NewField(L"N", ovixFieldTypeInteger), NewField(L"T", ovixFieldTypeString)});
  ComPtr<IMemoryBlobStream> blob = CreateObject<IMemoryBlobStream>(CLSID_MemoryBlobStream);
  const BYTE bytes[] = {9, 8, 7, 0, 6};
  ASSERT_EQ(blob->ImportFromMemory(bytes, sizeof bytes), S_OK);
  Values values(4);
  values[1].vt = VT_UNKNOWN;
  values[1].punkVal = ComPtr<IUnknown>(blob.get()).detach();
  values[2].vt = VT_I4;
  values[2].lVal = 1;
  values[3].vt = VT_BSTR;
  values[3].bstrVal = SysAllocString(L"text");
  LONG oid = 0;
  ASSERT_EQ(table->InsertRecord(values.slots.data(), nullptr, &oid), S_OK);
  const std::vector<uint8_t> before = RecordBytes(table.get(), oid);

  Values one(1);
  one[0].vt = VT_I4;
  one[0].lVal = 0x01020304;
  const LONG map[] = {-1, -1, 0, -1};
  ASSERT_EQ(table->PutValues(oid, one.slots.data(), map), S_OK);
  std::vector<uint8_t> after = RecordBytes(table.get(), oid);
  ASSERT_EQ(after.size(), before.size());
  // Only the four value bytes of N (after the object ID, the blob and N's tag) differ.
  const size_t at = 4 + 2 + 4 + sizeof bytes + 2;
  EXPECT_EQ(std::memcmp(after.data(), before.data(), at), 0);
  EXPECT_EQ(std::memcmp(after.data() + at + 4, before.data() + at + 4, after.size() - at - 4), 0);
  int32_t n = 0;
  std::memcpy(&n, after.data() + at, 4);
  EXPECT_EQ(n, 0x01020304);
}

TEST_F(InMemoryClassRecordsTest, ObjectIdsCountOnFromTheHighestAndRestartOnlyWhenEmpty) {
  auto table = NewTable({NewField(L"OID", ovixFieldTypeOID), NewField(L"N", ovixFieldTypeInteger)});
  Values values(2);
  LONG oid = 0;
  ASSERT_EQ(table->InsertRecord(values.slots.data(), nullptr, &oid), S_OK);
  EXPECT_EQ(oid, 1);
  ASSERT_EQ(table->InsertRecordWithOID(values.slots.data(), nullptr, 100), S_OK);
  ASSERT_EQ(table->InsertRecord(values.slots.data(), nullptr, &oid), S_OK);
  EXPECT_EQ(oid, 101);
  EXPECT_EQ(table->ResetOIDs(), E_FAIL);
  ASSERT_EQ(table->DeleteRecord(101), S_OK);
  EXPECT_EQ(table->DeleteRecord(101), GDB_E_NO_ROW_WITH_OID);
  ASSERT_EQ(table->Truncate(), S_OK);
  EXPECT_EQ(table->GetRowCount(), 0);
  ASSERT_EQ(table->InsertRecord(values.slots.data(), nullptr, &oid), S_OK);
  EXPECT_EQ(oid, 102);
  ASSERT_EQ(table->DeleteAllRows(), S_OK);
  ASSERT_EQ(table->ResetOIDs(), S_OK);
  ASSERT_EQ(table->InsertRecord(values.slots.data(), nullptr, &oid), S_OK);
  EXPECT_EQ(oid, 1);
  EXPECT_EQ(table->put_UseShapeCompression(VARIANT_TRUE), E_FAIL);
  ASSERT_EQ(table->DeleteAllRows(), S_OK);
  EXPECT_EQ(table->put_UseShapeCompression(VARIANT_TRUE), E_INVALIDARG);
}

TEST_F(InMemoryClassRecordsTest, WalksSkipRowsDeletedMeanwhileAndDeliverLongRowsFromTheSwapFile) {
  auto table = NewTable({NewField(L"OID", ovixFieldTypeOID), NewField(L"T", ovixFieldTypeString)});
  const std::wstring longText(4000, L'x');  // 16,000 bytes: longer than the scratch buffer
  for (int i = 0; i < 4; ++i) {
    Values values(2);
    values[1].vt = VT_BSTR;
    values[1].bstrVal = SysAllocString(i == 2 ? longText.c_str() : L"short");
    LONG oid = 0;
    ASSERT_EQ(table->InsertRecord(values.slots.data(), nullptr, &oid), S_OK);
  }
  geostore::SwapFile::SwapRecordEnum walk;
  ASSERT_EQ(table->RecordEnum(&walk, nullptr), S_OK);
  ASSERT_EQ(table->DeleteRecord(2), S_OK);
  std::vector<LONG> seen;
  Values read(2);
  LONG oid = -1;
  while (table->NextRecordEnum(&walk, &oid, read.slots.data(), nullptr, nullptr, nullptr) == S_OK) {
    seen.push_back(oid);
  }
  EXPECT_EQ(seen, (std::vector<LONG>{1, 3, 4}));

  ASSERT_EQ(table->put_UseSwapFile(VARIANT_TRUE), S_OK);
  ASSERT_EQ(table->RecordEnum(&walk, nullptr), S_OK);
  seen.clear();
  std::vector<size_t> lengths;
  while (table->NextRecordEnum(&walk, &oid, read.slots.data(), nullptr, nullptr, nullptr) == S_OK) {
    seen.push_back(oid);
    lengths.push_back(SysStringLen(read[1].bstrVal));
  }
  EXPECT_EQ(seen, (std::vector<LONG>{1, 3, 4}));
  EXPECT_EQ(lengths, (std::vector<size_t>{5, 4000, 5}));
}

TEST_F(InMemoryClassRecordsTest, AShapeOfARelease91ClassReadsBack) {
  ComPtr<ISpatialReference> reference =
      CreateObject<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  ASSERT_EQ(reference->SetFalseOriginAndUnits(-1000, -1000, 100), S_OK);
  auto points =
      NewTable({NewField(L"OID", ovixFieldTypeOID),
                NewField(L"SHAPE", ovixFieldTypeGeometry, PointDefinition(reference.get()).get())},
               1);
  ComPtr<IPoint> point = CreateObject<IPoint>(CLSID_Point);
  ASSERT_EQ(point->PutCoords(12.25, -7.5), S_OK);
  LONG size = 0;
  ComPtr<IOVIXShape2> shape = QueryAs<IOVIXShape2>(point.get());
  ASSERT_EQ(shape->get_ShapeSizeEx(4, &size), S_OK);
  std::vector<uint8_t> buffer(static_cast<size_t>(size));
  ASSERT_EQ(shape->ExportShapeEx(4, &size, buffer.data()), S_OK);

  geostore::NA91ShapeCompressor release91(reference.get());
  LONG length = 0;
  ASSERT_EQ(release91.Compress(buffer.data(), size, &length, nullptr), S_OK);
  std::vector<uint8_t> stored(release91.Buffer(), release91.Buffer() + length);
  IGeometry* read = nullptr;
  ASSERT_EQ(points->UnPack91Geometry(stored.data(), length, true, reference.get(), &read), S_OK);
  ComPtr<IGeometry> owned = ComPtr<IGeometry>::Adopt(read);
  double x = 0, y = 0;
  ASSERT_EQ(QueryAs<IPoint>(read)->QueryCoords(&x, &y), S_OK);
  EXPECT_DOUBLE_EQ(x, 12.25);
  EXPECT_DOUBLE_EQ(y, -7.5);

  // Through a record, as a class loaded from a release-9.1 stream reads it.
  geostore::StorageBuffer_st packed;
  ASSERT_EQ(
      points->PackGeometryAs91(QueryAs<IGeometry>(point.get()).get(), reference.get(), packed),
      S_OK);
  EXPECT_EQ(packed.length % 2, 0);
  geostore::FreeStorageData(&packed);
  ASSERT_EQ(points->put_UseShapeCompression(VARIANT_FALSE), S_OK);
  EXPECT_EQ(
      points->PackGeometryAs91(QueryAs<IGeometry>(point.get()).get(), reference.get(), packed),
      E_UNEXPECTED);
  EXPECT_EQ(packed.length, 0);
}

}  // namespace
}  // namespace inmemory
