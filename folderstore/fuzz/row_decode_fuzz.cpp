// Rows from arbitrary bytes against a fixed header: a table of every stored field type (the
// nullable ones after the first), with compressed multipoint shapes carrying Z and M, in UTF-8 or
// UTF-16 (the first input byte chooses), and blobs and shapes in line or out of line. The rest of
// the input is the row's main record and, out of line, its companion records (each behind a
// 16-bit length). The row is located and every field decoded; the stored shape's extent is read
// and the shape expanded. Nothing may read out of bounds; a damaged row must be refused.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <interfaces/geodatabase/fields.h>
#include <platform/oleauto.h>

#include "storage/scan_context.h"
#include "storage/standard_datafile.h"
#include "../tests/layout_fields.h"

namespace folderstore::fuzz {

// A table file of the fixed header, with no file of its own: the rows come from the input.
class RowTable : public StandardDatafile {
 public:
  RowTable(LayoutFields* fields, CharacterFormat format, StorageType storage)
      : StandardDatafile(nullptr, String(L"t"), String(L"")) {
    fields_ = fields;
    fields_->AddRef();
    characterFormat_ = format;
    geometryFormat_ = GeometryFormatCompressed;
    geometryStorage_ = storage;
    blobStorage_ = storage;
    geometryType_ = ovixGeometryMultipoint;
    hasGeometry_ = hasZ_ = hasM_ = 1;
    oidFieldIndex_ = 0;
    shapeFieldIndex_ = 11;
    const pagestore::CoordRef grid{-1000.0, -1000.0, 1000.0, -100.0, 100.0, 0.0, 10.0};
    shapeCompressor_ = std::make_unique<pagestore::ShapeCompressor>(geometryType_, grid);
    InitializeFieldLocators();
  }

  // Decodes the row whose records are `main` and the companions.
  void Decode(const uint8_t* main, int32_t mainLength,
              const std::vector<std::vector<uint8_t>>& more) {
    ScanContext context(1);
    auto* part = new StandardContext(nullptr, this, GetTableName());
    context.formatPart = part;
    const int32_t files = 1 + static_cast<int32_t>(more.size());
    part->fileCount = files;
    part->oldRecords = new IOBuffer*[files];
    part->ownBuffers = new uint8_t[files];
    part->needed = new uint8_t[files];
    std::vector<std::vector<uint8_t>> copies;
    copies.emplace_back(main, main + mainLength);  // exact sizes, so that reads past them are seen
    for (const auto& record : more) copies.push_back(record);
    for (int32_t i = 0; i < files; ++i) {
      part->oldRecords[i] = new IOBuffer;
      part->ownBuffers[i] = 1;
      part->needed[i] = 1;
      part->oldRecords[i]->data = copies[i].empty() ? nullptr : copies[i].data();
      part->oldRecords[i]->capacity = static_cast<int32_t>(copies[i].size());
      part->oldRecords[i]->used = static_cast<int32_t>(copies[i].size());
    }
    if (SetFieldLocatorsForRead(context) == S_OK) {
      for (LONG f = 0; f < GetFieldLocators().Count(); ++f) {
        if (f == shapeFieldIndex_) continue;  // the shape's object is the geometry library's
        VARIANT value;
        VariantInit(&value);
        GetValue(context, f, value);
        VariantClear(&value);
      }
      const uint8_t* bytes = nullptr;
      int32_t length = 0;
      if (ShapeBytes(context, &bytes, &length) == S_OK) {
        WKSEnvelope extent;
        StoredExtent(bytes, length, extent);
        LONG size = 0;
        shapeCompressor_->Expand(bytes, length, nullptr, 0, size);
        if (size > 0 && size <= (1 << 24)) {
          std::vector<uint8_t> shape(static_cast<size_t>(size));
          shapeCompressor_->Expand(bytes, length, shape.data(), size, size);
        }
      }
    }
    for (int32_t i = 0; i < files; ++i) {
      part->oldRecords[i]->data = nullptr;  // the copies are freed by their vector
      part->oldRecords[i]->capacity = 0;
    }
  }
};

LayoutFields* MakeFields() {
  auto* fields = new LayoutFields;
  fields->Add(ovixFieldTypeOID, false, 4);
  fields->Add(ovixFieldTypeSmallInteger, false, 2);
  fields->Add(ovixFieldTypeInteger, true, 4);
  fields->Add(ovixFieldTypeSingle, true, 4);
  fields->Add(ovixFieldTypeDouble, true, 8);
  fields->Add(ovixFieldTypeString, true, 20);
  fields->Add(ovixFieldTypeDate, true, 8);
  fields->Add(ovixFieldTypeGUID, true, 16);
  fields->Add(ovixFieldTypeGlobalID, true, 16);
  fields->Add(ovixFieldTypeXML, true);
  fields->Add(ovixFieldTypeBlob, true);
  fields->Add(ovixFieldTypeGeometry, true);
  fields->Add(ovixFieldTypeString, true, 0);
  return fields;
}

}  // namespace folderstore::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace folderstore;
  using namespace folderstore::fuzz;
  if (size < 1 || size > (1 << 20)) return 0;
  static LayoutFields* fields = MakeFields();
  static RowTable* tables[4] = {
      new RowTable(fields, CharacterFormatUTF8, StorageInline),
      new RowTable(fields, CharacterFormatUTF16, StorageInline),
      new RowTable(fields, CharacterFormatUTF8, StorageOutOfLine),
      new RowTable(fields, CharacterFormatUTF16, StorageOutOfLine),
  };
  RowTable* table = tables[data[0] & 3];
  const uint8_t* at = data + 1;
  const uint8_t* end = data + size;
  if ((data[0] & 2) == 0) {
    table->Decode(at, static_cast<int32_t>(end - at), {});
    return 0;
  }
  // Out of line: the blob's and the shape's records (in field order) behind 16-bit lengths, then
  // the main record.
  std::vector<std::vector<uint8_t>> more;
  for (int i = 0; i < 2; ++i) {
    if (end - at < 2) return 0;
    const size_t length = std::min<size_t>(at[0] | (at[1] << 8), static_cast<size_t>(end - at - 2));
    more.emplace_back(at + 2, at + 2 + length);
    at += 2 + length;
  }
  table->Decode(at, static_cast<int32_t>(end - at), more);
  return 0;
}
