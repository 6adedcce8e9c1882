// IndexManager: setting up one definition (its index objects, each field mapped onto the table,
// the grid-size rules of a spatial index) and the re-reading after a field was added.
#include <ids/geodatabase/fields.h>
#include <interfaces/geodatabase/geometry_def.h>
#include <interfaces/system/clone.h>
#include <platform/bstring.h>
#include <platform/guarded.h>
#include <zyqcore/create_instance.h>

#include "indexes/index_manager.h"
#include "indexes/mtree_ng.h"
#include "indexes/oid_index_info.h"
#include "indexes/xml_index_proxy.h"
#include "storage/standard_datafile.h"

namespace folderstore {

namespace {

// Each grid level is empty or at least this many times the level before it.
constexpr double kGridGrowth = 2.9;

// The stored text of a definition's field, null when the slot is empty.
String StoredName(IField* field) {
  BString name;
  if (!field || FAILED(field->get_Name(&name))) return String();
  return String(name.get() ? name.get() : L"");
}

// The lower-cased stored text, the key of the lookup of index objects.
String LowerName(IField* field) {
  String key = StoredName(field);
  key.MakeLower();
  return key;
}

}  // namespace

std::unique_ptr<IndexInfo> IndexManager::MakeIndexInfo(LONG kind, IIndex* index, LONG field,
                                                       bool multiField) {
  if (kind == ObjectIdIndex) return std::make_unique<OIDIndexInfo>(table_);
  if (kind == AttributeIndex) {
    ComPtr<IFields> fields;
    ComPtr<IField> own;
    if (!index || FAILED(index->get_Fields(fields.put())) || !fields ||
        FAILED(fields->get_Field(field, own.put())))
      return nullptr;
    return std::make_unique<MTreeNG>(table_, tablePath_.c_str(), index, own.get(), multiField);
  }
  if (kind == GridIndexVersion1 || kind == GridIndexVersion2)
    return std::make_unique<GridIndexNG>(FileSystemPath(tablePath_), index, table_,
                                         kind == GridIndexVersion1 ? 1 : 2);
  if (kind != XmlColumnIndex) return nullptr;
  ComPtr<IFields> fields;
  ComPtr<IField> first;
  ComPtr<IFields> tableFields = TableFields();
  if (!index || FAILED(index->get_Fields(fields.put())) || !fields ||
      FAILED(fields->get_Field(0, first.put())) || !first || !tableFields)
    return nullptr;
  LONG position = -1;
  tableFields->FindField(BString(StoredName(first.get()).c_str()), &position);
  return std::make_unique<XMLIndexProxy>(workspace_, tableName_, oidFieldName_, position, index);
}

HRESULT IndexManager::SetupIndex(LONG kind, IIndex* index) {
  if (!index) return E_POINTER;
  return Guarded([&]() -> HRESULT {
    ComPtr<IFields> fields;
    LONG count = 0;
    if (FAILED(FieldsOf(index, fields, count))) return E_FAIL;
    HRESULT hr = S_OK;
    std::vector<ComPtr<IField>> own(static_cast<size_t>(count));
    for (LONG i = 0; i < count; ++i) {
      if (FAILED(fields->get_Field(i, own[i].put())) || !own[i]) return E_FAIL;
    }
    const bool single = kind == GridIndexVersion1 || kind == GridIndexVersion2 ||
                        kind == XmlColumnIndex || kind == ObjectIdIndex;
    if (count == 0 || (single && count > 1) || (kind == TwoLongIndexKind && count != 2))
      return E_FAIL;
    if (kind != AttributeIndex && !single && kind != TwoLongIndexKind) return E_FAIL;
    ComPtr<IFieldsEdit> resolved;
    if (FAILED(hr = ZyqCreateInstance(CLSID_Fields, nullptr, CLSCTX_INPROC_SERVER,
                                      IidOf<IFieldsEdit>(), resolved.put_void())))
      return hr;
    ComPtr<IIndex> definition(index);
    if (kind == AttributeIndex) {
      std::vector<std::unique_ptr<IndexInfo>> made;
      for (LONG i = 0; i < count; ++i) {
        made.push_back(MakeIndexInfo(kind, index, i, count > 1));
        if (!made.back()) return E_FAIL;
      }
      for (LONG i = 0; i < count; ++i) {
        // A field that cannot be mapped leaves its object without a field: it indexes nothing.
        SetupIndexedField(own[i].get(), resolved.get(), made[i].get(), true);
        infos_.push_back(InfoSlot{std::move(made[i]), definition, LowerName(own[i].get())});
      }
    } else {
      std::unique_ptr<IndexInfo> info = MakeIndexInfo(kind, index, 0, false);
      if (!info) return E_FAIL;
      for (LONG i = 0; i < count; ++i) {
        hr = SetupIndexedField(own[i].get(), resolved.get(), info.get(), i == 0);
        if (FAILED(hr)) {
          // Take back what the earlier fields registered.
          for (LONG j = 0; j < i; ++j) {
            String function, plain;
            ParseFunctionalIndex(StoredName(own[j].get()), function, plain);
            plain.MakeLower();
            LONG position = -1;
            if (fieldHash_->Lookup(plain, &position) && fieldIndexCounts_[position] > 0)
              --fieldIndexCounts_[position];
          }
          for (const auto* entry = infoHash_->First(); entry;) {
            const auto* next = infoHash_->Next(entry);
            if (entry->value == info.get()) {
              String key = entry->key;
              infoHash_->Remove(key);
            }
            entry = next;
          }
          return hr;
        }
      }
      infos_.push_back(InfoSlot{std::move(info), definition, LowerName(own[0].get())});
    }
    ComPtr<IIndexEdit> editable = QueryAs<IIndexEdit>(index);
    if (editable) editable->putref_Fields(QueryAs<IFields>(resolved.get()).get());
    return S_OK;
  });
}

HRESULT IndexManager::SetupIndexedField(IField* indexField, IFieldsEdit* resolved, IndexInfo* info,
                                        bool first) {
  if (!indexField || !resolved || !info) return E_POINTER;
  return Guarded([&]() -> HRESULT {
    String stored = StoredName(indexField);
    String function, plain;
    ParseFunctionalIndex(stored, function, plain);
    plain.MakeLower();
    LONG position = -1;
    if (!fieldHash_->Lookup(plain, &position)) return E_FAIL;
    ComPtr<IFields> tableFields = TableFields();
    ComPtr<IField> field;
    if (!tableFields || FAILED(tableFields->get_Field(position, field.put())) || !field)
      return E_FAIL;
    HRESULT hr = UpdateGridSizes(indexField, field.get(), info);
    if (FAILED(hr)) return hr;
    if (!function.IsEmpty()) {
      ComPtr<IClone> source = QueryAs<IClone>(field.get());
      ComPtr<IClone> copy;
      if (!source || FAILED(hr = source->Clone(copy.put())) || !copy)
        return FAILED(hr) ? hr : E_FAIL;
      ComPtr<IFieldEdit> named = QueryAs<IFieldEdit>(copy.get());
      if (!named || FAILED(hr = named->put_Name(BString(stored.c_str()))))
        return FAILED(hr) ? hr : E_FAIL;
      field = QueryAs<IField>(named.get());
    }
    if (FAILED(hr = resolved->AddField(field.get()))) return hr;
    ++fieldIndexCounts_[position];
    info->AddField(position, field.get());
    if (first) {
      String key = stored;
      key.MakeLower();
      if (FAILED(hr = infoHash_->Insert(key, info))) return hr;
    }
    return S_OK;
  });
}

HRESULT IndexManager::UpdateGridSizes(IField* indexField, IField* tableField, IndexInfo* info) {
  if (!info) return E_POINTER;
  LONG kind = info->GetType();
  if (kind != GridIndexVersion1 && kind != GridIndexVersion2) return S_OK;
  return Guarded([&]() -> HRESULT {
    ComPtr<IGeometryDef> own, table;
    if (!indexField || !tableField || FAILED(indexField->get_GeometryDef(own.put())) || !own ||
        FAILED(tableField->get_GeometryDef(table.put())) || !table)
      return E_FAIL;
    bool same = own.get() == table.get();
    if (!same) {
      ComPtr<IClone> a = QueryAs<IClone>(own.get());
      ComPtr<IClone> b = QueryAs<IClone>(table.get());
      VARIANT_BOOL equal = VARIANT_FALSE;
      same = a && b && SUCCEEDED(a->IsEqual(b.get(), &equal)) && equal == VARIANT_TRUE;
    }
    LONG ownCount = 0;
    own->get_GridCount(&ownCount);
    if (!same) {
      ComPtr<IGeometryDefEdit> edit = QueryAs<IGeometryDefEdit>(table.get());
      if (!edit) return E_FAIL;
      LONG tableCount = 0;
      table->get_GridCount(&tableCount);
      if (tableCount != ownCount) {
        edit->put_GridCount(ownCount);
        if (table_) table_->FieldSetModified();
      }
      double previous = 0;
      for (LONG i = 0; i < ownCount; ++i) {
        double size = 0, before = 0;
        own->get_GridSize(i, &size);
        bool last = false;
        if (i == 0 && size == 0) {
          edit->put_GridCount(1);
          if (table_) table_->FieldSetModified();
          last = true;
        }
        table->get_GridSize(i, &before);
        edit->put_GridSize(i, size);
        if (before != size && table_) table_->FieldSetModified();
        if (size > 0 && size < kGridGrowth * previous) return kInvalidGridSize;
        previous = size;
        if (last) break;
      }
      return S_OK;
    }
    double sizes[3] = {0, 0, 0};
    for (LONG i = 0; i < ownCount && i < 3; ++i) own->get_GridSize(i, &sizes[i]);
    if (ownCount >= 2 && sizes[1] != 0 && sizes[0] * kGridGrowth > sizes[1])
      return kInvalidGridSize;
    if (ownCount >= 3 && sizes[2] != 0 && sizes[1] * kGridGrowth > sizes[2])
      return kInvalidGridSize;
    return S_OK;
  });
}

HRESULT IndexManager::FieldAdded(IField*) {
  Guarded([&]() -> HRESULT {
    ClearIndexedValues();
    FreeFieldMaps();
    ComPtr<IFields> fields = TableFields();
    if (fields) InitFieldMaps(fields.get());
    ReadIndexes();
    return S_OK;
  });
  return S_OK;
}

}  // namespace folderstore
