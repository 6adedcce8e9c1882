// IndexManager: construction and destruction, the field maps, the hand-over of a row change's
// values, the collection-wide operations and the kind of a definition.
#include "indexes/index_manager.h"

#include <cstring>

#include <geostore/geomodel_util.h>
#include <ids/geometry/geometry.h>
#include <platform/bstring.h>
#include <platform/guarded.h>
#include <zyqcore/create_instance.h>

#include "storage/standard_datafile.h"
#include "storage/workspace_seam.h"

namespace folderstore {

IndexManager::IndexManager(WorkspaceSeam* workspace, StandardDatafile* table,
                           const String& tableName, const String& tablePath)
    : workspace_(workspace),
      table_(table),
      tablePath_(tablePath),
      indexesPath_(tablePath),
      tableName_(tableName),
      fieldHash_(std::make_unique<FieldHash>()),
      infoHash_(std::make_unique<InfoHash>()) {
  indexesPath_.SetExtension(L"gdbindexes");
  ComPtr<IFields> fields = TableFields();
  if (fields) InitFieldMaps(fields.get());
  // A table whose definitions cannot be read opens with an empty index set.
  if (FAILED(ReadIndexes()) && !indexes_) MakeEmptyIndexes();
}

IndexManager::~IndexManager() {
  if (shapeFieldIndex_ >= 0 && shapeFieldIndex_ < fieldCount_) {
    VariantClear(&oldValues_[shapeFieldIndex_].value);
    VariantClear(&newValues_[shapeFieldIndex_].value);
  }
  ClearIndexedValues();
  FreeFieldMaps();
  FreeIndexInfo();
}

ComPtr<IFields> IndexManager::TableFields() const {
  ComPtr<IFields> fields;
  if (table_) table_->GetFieldSet(fields.put());
  return fields;
}

HRESULT IndexManager::MakeEmptyIndexes() {
  indexes_ = nullptr;
  return ZyqCreateInstance(CLSID_Indexes, nullptr, CLSCTX_INPROC_SERVER, IidOf<IIndexesEdit>(),
                           indexes_.put_void());
}

HRESULT IndexManager::InitFieldMaps(IFields* fields) {
  if (!fields) return E_POINTER;
  return Guarded([&]() -> HRESULT {
    LONG count = 0;
    HRESULT hr = fields->get_FieldCount(&count);
    if (FAILED(hr)) return hr;
    if (count < 0) return E_UNEXPECTED;
    fieldCount_ = count;
    fieldIndexCounts_.assign(static_cast<size_t>(count), 0);
    oldValues_.assign(static_cast<size_t>(count), tagFieldValue{});
    newValues_.assign(static_cast<size_t>(count), tagFieldValue{});
    fieldHash_->Clear();
    oidFieldIndex_ = -1;
    shapeFieldIndex_ = -1;
    oidFieldName_.Empty();
    shapeFieldName_.Empty();
    for (LONG i = 0; i < count; ++i) {
      ComPtr<IField> field;
      if (FAILED(hr = fields->get_Field(i, field.put())) || !field) return FAILED(hr) ? hr : E_FAIL;
      BString name;
      ovixFieldType type = ovixFieldTypeInteger;
      field->get_Name(&name);
      field->get_Type(&type);
      String text(name.get() ? name.get() : L"");
      if (type == ovixFieldTypeOID) {
        oidFieldName_ = text;
        oidFieldIndex_ = i;
      } else if (type == ovixFieldTypeGeometry) {
        shapeFieldName_ = text;
        shapeFieldIndex_ = i;
        oldEnvelope_ = nullptr;
        newEnvelope_ = nullptr;
        ZyqCreateInstance(CLSID_Envelope, nullptr, CLSCTX_INPROC_SERVER, IidOf<IEnvelope>(),
                          oldEnvelope_.put_void());
        ZyqCreateInstance(CLSID_Envelope, nullptr, CLSCTX_INPROC_SERVER, IidOf<IEnvelope>(),
                          newEnvelope_.put_void());
      }
      text.MakeLower();
      if (FAILED(hr = fieldHash_->Insert(text, i))) return hr;
    }
    return S_OK;
  });
}

void IndexManager::FreeFieldMaps() {
  fieldIndexCounts_.clear();
  oldValues_.clear();
  newValues_.clear();
  fieldCount_ = 0;
}

LONG IndexManager::UseCount(LONG field) const {
  if (field < 0 || field >= fieldCount_) return -1;
  return fieldIndexCounts_[field];
}

HRESULT IndexManager::SetVariantUnknown(VARIANT& value, IUnknown* object) {
  if (value.vt == VT_EMPTY || value.vt == VT_NULL) {
    value.vt = VT_UNKNOWN;
    value.punkVal = object;
    if (object) object->AddRef();
  }
  return S_OK;
}

HRESULT IndexManager::SetupInputValue(LONG field, VARIANT& value) {
  if (field == shapeFieldIndex_ && field >= 0 && oldEnvelope_) {
    oldEnvelope_->SetEmpty();
    SetVariantUnknown(value, oldEnvelope_.get());
  }
  return S_OK;
}

HRESULT IndexManager::SetInputValue(LONG field, VARIANT& value) {
  if (field < 0 || field >= fieldCount_) return E_FAIL;
  if (fieldIndexCounts_[field] == 0) return S_FALSE;
  return VariantCopy(&oldValues_[field].value, &value);
}

HRESULT IndexManager::SetOutputValue(LONG field, VARIANT& value) {
  if (field < 0 || field >= fieldCount_) return E_FAIL;
  if (fieldIndexCounts_[field] == 0) return S_FALSE;
  if (field == shapeFieldIndex_ && value.vt == VT_UNKNOWN && value.punkVal && newEnvelope_) {
    ComPtr<IGeometry> geometry = QueryAs<IGeometry>(value.punkVal);
    if (geometry) {
      geometry->QueryEnvelope(newEnvelope_.get());
      VariantClear(&newValues_[field].value);
      return SetVariantUnknown(newValues_[field].value, newEnvelope_.get());
    }
  }
  return VariantCopy(&newValues_[field].value, &value);
}

void IndexManager::ClearIndexedValues() {
  for (LONG i = 0; i < fieldCount_; ++i) {
    if (fieldIndexCounts_[i] > 0) {
      VariantClear(&oldValues_[i].value);
      VariantClear(&newValues_[i].value);
    }
  }
}

HRESULT IndexManager::ReleaseValues() {
  ClearIndexedValues();
  return S_OK;
}

bool IndexManager::HasIndex(LONG field) { return UseCount(field) > 0; }

bool IndexManager::HasIndexes() {
  if (infos_.empty()) return false;
  return !(infos_.size() == 1 && infos_[0].info->GetType() == ObjectIdIndex);
}

HRESULT IndexManager::GetIndexes(IIndexes** indexes) {
  if (!indexes) return E_POINTER;
  if (!indexes_) return E_UNEXPECTED;
  return indexes_->QueryInterface(IidOf<IIndexes>(), reinterpret_cast<void**>(indexes));
}

IndexInfo* IndexManager::LookupInfo(const String& lowerText) const {
  IndexInfo* info = nullptr;
  return infoHash_->Lookup(lowerText, &info) ? info : nullptr;
}

IndexInfo* IndexManager::FindInfo(const wchar_t* fieldText) const {
  String key(fieldText ? fieldText : L"");
  key.MakeLower();
  return LookupInfo(key);
}

void IndexManager::FreeIndexInfo() {
  infoHash_->Clear();
  infos_.clear();
  searchOnly_.clear();
}

void IndexManager::RemoveInfo(IndexInfo* info) {
  for (const auto* entry = infoHash_->First(); entry;) {
    const auto* next = infoHash_->Next(entry);
    if (entry->value == info) {
      String key = entry->key;
      infoHash_->Remove(key);
    }
    entry = next;
  }
  String key;
  for (auto it = infos_.begin(); it != infos_.end(); ++it) {
    if (it->info.get() == info) {
      key = it->key;
      infos_.erase(it);
      break;
    }
  }
  if (key.IsNull() || LookupInfo(key)) return;
  for (auto it = infos_.rbegin(); it != infos_.rend(); ++it) {
    if (it->key == key) {
      infoHash_->Insert(key, it->info.get());
      break;
    }
  }
}

std::vector<IndexInfo*> IndexManager::InfosOf(IIndex* definition) const {
  std::vector<IndexInfo*> found;
  for (const InfoSlot& slot : infos_) {
    if (slot.definition.get() == definition) found.push_back(slot.info.get());
  }
  return found;
}

HRESULT IndexManager::FieldsOf(IIndex* index, ComPtr<IFields>& fields, LONG& count) {
  count = 0;
  if (!index) return E_POINTER;
  HRESULT hr = index->get_Fields(fields.put());
  if (FAILED(hr) || !fields) return FAILED(hr) ? hr : E_FAIL;
  return fields->get_FieldCount(&count);
}

HRESULT IndexManager::TruncateIndexes() {
  for (InfoSlot& slot : infos_) slot.info->StartLoadOnlyMode(IndexInfo::StartEmpty);
  for (InfoSlot& slot : infos_) slot.info->EndLoadOnlyMode();
  return S_OK;
}

HRESULT IndexManager::CloseIndexes() {
  for (InfoSlot& slot : infos_) slot.info->CloseIndex();
  return S_OK;
}

HRESULT IndexManager::RefreshIndexCaches() {
  for (InfoSlot& slot : infos_) {
    HRESULT hr = slot.info->RefreshCache();
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

bool IndexManager::IndexesNeedUpgrade() {
  for (InfoSlot& slot : infos_) {
    LONG kind = slot.info->GetType();
    if (kind == OldAttributeIndex || kind == GridIndexVersion1 || kind == SpatialBinIndex)
      return true;
  }
  return false;
}

int32_t IndexManager::SpatialIndexVersion() {
  for (InfoSlot& slot : infos_) {
    if (!slot.info->IsSpatial()) continue;
    LONG kind = slot.info->GetType();
    return kind == GridIndexVersion1 ? 1 : kind == GridIndexVersion2 ? 2 : 0;
  }
  return -1;
}

HRESULT IndexManager::GetMinValue(const wchar_t* fieldName, Variant& value) {
  IndexInfo* info = FindInfo(fieldName);
  return info ? info->GetMinValue(value) : E_FAIL;
}

HRESULT IndexManager::GetMaxValue(const wchar_t* fieldName, Variant& value) {
  IndexInfo* info = FindInfo(fieldName);
  return info ? info->GetMaxValue(value) : E_FAIL;
}

namespace {

bool AtOrAboveRelease(WorkspaceSeam* workspace, LONG major, LONG minor, LONG bugfix) {
  LONG have[3] = {0, 0, 0};
  if (!workspace || FAILED(workspace->GetRelease(&have[0], &have[1], &have[2]))) return false;
  VARIANT_BOOL result = VARIANT_FALSE;
  return SUCCEEDED(geostore::GeomodelUtil::IsAtOrAboveRelease(have[0], have[1], have[2], major,
                                                              minor, bugfix, &result)) &&
         result == VARIANT_TRUE;
}

}  // namespace

LONG GetIndexType(WorkspaceSeam* workspace, IIndex* index) {
  ComPtr<IFields> fields;
  LONG count = 0;
  if (FAILED(IndexManager::FieldsOf(index, fields, count))) return IndexManager::AttributeIndex;
  if (count == 2 &&
      (AtOrAboveRelease(workspace, 2, 4, -2) || (workspace && workspace->IsScratch()))) {
    bool twoIntegers = true;
    for (LONG i = 0; i < 2 && twoIntegers; ++i) {
      ComPtr<IField> field;
      ovixFieldType type = ovixFieldTypeString;
      VARIANT_BOOL nullable = VARIANT_TRUE;
      if (FAILED(fields->get_Field(i, field.put())) || !field) return IndexManager::AttributeIndex;
      field->get_Type(&type);
      field->get_IsNullable(&nullable);
      twoIntegers = type < 2 && nullable == VARIANT_FALSE;
    }
    if (twoIntegers) return IndexManager::TwoLongIndexKind;
  }
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IField> field;
    ovixFieldType type = ovixFieldTypeString;
    if (FAILED(fields->get_Field(i, field.put())) || !field) continue;
    field->get_Type(&type);
    if (type == ovixFieldTypeGeometry) return IndexManager::GridIndexVersion2;
    if (type == ovixFieldTypeOID) return IndexManager::ObjectIdIndex;
    if (type == ovixFieldTypeXML) return IndexManager::XmlColumnIndex;
  }
  return IndexManager::AttributeIndex;
}

bool IsSpatialIndex(IIndex* index) {
  ComPtr<IFields> fields;
  LONG count = 0;
  if (FAILED(IndexManager::FieldsOf(index, fields, count))) return false;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IField> field;
    ovixFieldType type = ovixFieldTypeString;
    if (SUCCEEDED(fields->get_Field(i, field.put())) && field &&
        SUCCEEDED(field->get_Type(&type)) && type == ovixFieldTypeGeometry)
      return true;
  }
  return false;
}

}  // namespace folderstore
