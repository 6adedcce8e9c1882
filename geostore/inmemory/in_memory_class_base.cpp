// The in-memory class: construction, Create, identity, schema answers and Delete.
#include "geostore/inmemory/in_memory_class_base.h"

#include <ids/geodatabase/in_memory.h>
#include <interfaces/geodatabase/names.h>
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geodatabase/workspaces.h>
#include <interfaces/geometry/shape.h>
#include <interfaces/system/clone.h>
#include <platform/bstring.h>
#include <platform/guarded.h>
#include <recordkitlib/recordkit_util.h>
#include <zyqcore/create_instance.h>

#include <framework/enumerator.h>
#include <pagestore/shape_compressor.h>

#include "in_memory_support.h"

namespace geostore {

using inmemory::CopyText;
using inmemory::Make;

namespace {

constexpr const wchar_t* kCategory = L"InMemory Feature Class";
constexpr int32_t kShapeBufferStart = 1024;
constexpr int32_t kRecordBufferStart = 10240;

std::wstring TextOf(BSTR text) { return text ? std::wstring(text) : std::wstring(); }

}  // namespace

InMemoryClassBase::InMemoryClassBase() {
  m_indexes = Make<IIndexes>(CLSID_Indexes);
  m_spatialReference = Make<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  m_blobStream = Make<IMemoryBlobStream>(CLSID_MemoryBlobStream);
  // The work buffers start with room for typical shapes and rows; a buffer that cannot be had
  // stays empty and grows when it is first used.
  ResizeStorageBuffer(&m_packBuffer, kShapeBufferStart);
  ResizeStorageBuffer(&m_expandBuffer, kShapeBufferStart);
  ResizeStorageBuffer(&m_shapeBuffer, kShapeBufferStart);
  ResizeStorageBuffer(&m_recordScratchBuffer, kRecordBufferStart);
  ResizeStorageBuffer(&m_mergeBuffer, kRecordBufferStart);
}

InMemoryClassBase::~InMemoryClassBase() {
  m_shapeCompressor.reset();
  m_swapFile.reset();
  FreeStorageData(&m_packBuffer);
  FreeStorageData(&m_expandBuffer);
  FreeStorageData(&m_shapeBuffer);
  FreeStorageData(&m_recordScratchBuffer);
  FreeStorageData(&m_mergeBuffer);
  m_oidIndex.reset();
  m_liveRecords.Reset();
  while (RowRecord_st* record = m_liveRecords.Next()) FreeRecord(record);
  m_liveRecords.Empty();
}

HRESULT InMemoryClassBase::Create(IWorkspace* workspace, BSTR name, IFields* fields,
                                  LONG shapeFieldIndex, const GUID& instanceCLSID) {
  if (!fields) return E_POINTER;
  if (!name || !*name || instanceCLSID == GUID_NULL) return E_INVALIDARG;
  // A class is created once: a second Create would leave rows encoded for other fields.
  if (m_oidIndex) return E_UNEXPECTED;
  return Guarded([&]() -> HRESULT {
    m_name = name;
    m_instanceCLSID = instanceCLSID;
    ComPtr<IClone> source = QueryAs<IClone>(fields);
    if (!source) return E_NOINTERFACE;
    ComPtr<IClone> copy;
    HRESULT hr = source->Clone(copy.put());
    if (FAILED(hr)) return hr;
    m_fields = QueryAs<IFields>(copy.get());
    if (!m_fields) return E_NOINTERFACE;
    putref_Workspace(workspace);

    LONG count = 0;
    if (FAILED(hr = m_fields->get_FieldCount(&count))) return hr;
    if (shapeFieldIndex < -1 || shapeFieldIndex >= count) return E_INVALIDARG;
    for (LONG i = 0; i < count; ++i) {
      ComPtr<IField> field;
      ovixFieldType type = ovixFieldTypeInteger;
      if (FAILED(hr = m_fields->get_Field(i, field.put())) || FAILED(hr = field->get_Type(&type))) {
        return hr;
      }
      if (type != ovixFieldTypeOID) continue;
      if (m_oidFieldIndex != -1) {
        return recordkitlib::RecordkitUtil::ChainError(GDB_E_SECOND_OBJECT_ID_FIELD,
                                                       IID_IWorkspace);
      }
      m_oidFieldIndex = i;
    }
    ComPtr<IField> oidField;
    if (m_oidFieldIndex != -1) {
      if (FAILED(hr = m_fields->get_Field(m_oidFieldIndex, oidField.put()))) return hr;
    } else {
      oidField = Make<IField>(CLSID_Field);
      ComPtr<IFieldEdit> edit = QueryAs<IFieldEdit>(oidField.get());
      ComPtr<IFieldsEdit> fieldsEdit = QueryAs<IFieldsEdit>(m_fields.get());
      if (!edit || !fieldsEdit) return E_NOINTERFACE;
      if (FAILED(hr = edit->put_Name(BString(L"ObjectId")))) return hr;
      if (FAILED(hr = edit->put_Type(ovixFieldTypeOID))) return hr;
      if (FAILED(hr = fieldsEdit->AddField(oidField.get()))) return hr;
      if (FAILED(hr = m_fields->FindField(BString(L"ObjectId"), &m_oidFieldIndex))) return hr;
    }
    if (ComPtr<IFieldEdit> edit = QueryAs<IFieldEdit>(oidField.get())) {
      edit->put_Type(ovixFieldTypeOID);
      edit->put_Length(4);
      edit->put_Precision(0);
      edit->put_Scale(0);
    }
    BString oidName;
    if (FAILED(hr = oidField->get_Name(&oidName))) return hr;
    m_oidFieldName = TextOf(oidName.get());

    m_shapeFieldIndex = shapeFieldIndex;
    if (shapeFieldIndex == -1) {
      m_shapeFieldName.clear();
      m_isFeatureClass = false;
      m_shapeType = static_cast<ovixGeometryType>(0);
    } else {
      ComPtr<IField> shapeField;
      if (FAILED(hr = m_fields->get_Field(shapeFieldIndex, shapeField.put()))) return hr;
      BString shapeName;
      if (FAILED(hr = shapeField->get_Name(&shapeName))) return hr;
      m_shapeFieldName = TextOf(shapeName.get());
      m_isFeatureClass = true;
      ComPtr<IGeometryDef> definition;
      if (FAILED(hr = shapeField->get_GeometryDef(definition.put()))) return hr;
      if (!definition) return E_INVALIDARG;
      if (FAILED(hr = definition->get_GeometryType(&m_shapeType))) return hr;
      if (m_shapeType == 0) return E_UNEXPECTED;
      ComPtr<ISpatialReference> reference;
      definition->get_SpatialReference(reference.put());
      m_spatialReference = reference;
      m_extent = Make<IEnvelope>(CLSID_Envelope);
      m_scratchEnvelope = Make<IEnvelope>(CLSID_Envelope);
      if (!m_extent || !m_scratchEnvelope) return E_OUTOFMEMORY;
      m_extent->SetEmpty();
      m_extent->putref_SpatialReference(m_spatialReference.get());
      m_scratchEnvelope->SetEmpty();
      m_scratchEnvelope->putref_SpatialReference(m_spatialReference.get());
      CreateEmptyGeometry(m_templateGeometry.put());
      VARIANT_BOOL flag = VARIANT_FALSE;
      definition->get_HasM(&flag);
      m_hasM = flag == VARIANT_TRUE;
      if (ComPtr<IMAware> aware = QueryAs<IMAware>(m_extent.get())) {
        aware->put_MAware(m_hasM ? VARIANT_TRUE : VARIANT_FALSE);
      }
      flag = VARIANT_FALSE;
      definition->get_HasZ(&flag);
      m_hasZ = flag == VARIANT_TRUE;
      if (ComPtr<IZAware> aware = QueryAs<IZAware>(m_extent.get())) {
        aware->put_ZAware(m_hasZ ? VARIANT_TRUE : VARIANT_FALSE);
      }
      if (!m_useSwapFile && FAILED(hr = put_UseShapeCompression(VARIANT_TRUE))) return hr;
    }
    if (ComPtr<IFieldsInfo> info = QueryAs<IFieldsInfo>(m_fields.get())) {
      LONG* map = nullptr;
      if (SUCCEEDED(info->get_FieldMap(&map)) && map) {
        LONG total = 0;
        m_fields->get_FieldCount(&total);
        for (LONG i = 0; i < total; ++i) map[i] = i;
      }
    }
    m_oidIndex = std::make_unique<SkipList>();
    return S_OK;
  });
}

HRESULT InMemoryClassBase::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_InMemoryClass;
  return S_OK;
}

HRESULT InMemoryClassBase::CreateEmptyGeometry(IGeometry** geometry) {
  if (!geometry) return E_POINTER;
  *geometry = nullptr;
  ComPtr<IGeometryFactory> factory = Make<IGeometryFactory>(CLSID_GeometryEnvironment);
  if (!factory) return E_FAIL;
  HRESULT hr = factory->CreateEmptyGeometryByType(m_shapeType, geometry);
  if (SUCCEEDED(hr) && *geometry) (*geometry)->putref_SpatialReference(m_spatialReference.get());
  return hr;
}

// IGeoDataset

HRESULT InMemoryClassBase::get_SpatialReference(ISpatialReference** reference) {
  return m_spatialReference.CopyTo(reference);
}

HRESULT InMemoryClassBase::get_Extent(IEnvelope** extent) {
  ApplyGrownExtent();
  return m_extent.CopyTo(extent);
}

// IDataset

HRESULT InMemoryClassBase::get_Name(BSTR* name) { return CopyText(m_name, name); }

HRESULT InMemoryClassBase::get_BrowseName(BSTR* name) {
  return CopyText(m_browseName.empty() ? m_name : m_browseName, name);
}

HRESULT InMemoryClassBase::put_BrowseName(BSTR name) {
  return Guarded([&] {
    m_browseName = TextOf(name);
    return S_OK;
  });
}

HRESULT InMemoryClassBase::get_AliasName(BSTR* name) {
  return CopyText(m_aliasName.empty() ? m_name : m_aliasName, name);
}

HRESULT InMemoryClassBase::AlterAliasName(BSTR name) {
  return Guarded([&] {
    m_aliasName = TextOf(name);
    return S_OK;
  });
}

HRESULT InMemoryClassBase::get_Type(ovixDatasetType* type) {
  if (!type) return E_POINTER;
  *type = m_isFeatureClass ? ovixDatasetTypeFeatureClass : ovixDatasetTypeTable;
  return S_OK;
}

HRESULT InMemoryClassBase::get_Category(BSTR* category) { return CopyText(kCategory, category); }

HRESULT InMemoryClassBase::get_Workspace(IWorkspace** workspace) {
  if (!workspace) return E_POINTER;
  *workspace = nullptr;
  if (!m_workspace) return S_FALSE;
  return m_workspace->QueryInterface(IID_IWorkspace, reinterpret_cast<void**>(workspace));
}

HRESULT InMemoryClassBase::get_FullName(IName** name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  return Guarded([&]() -> HRESULT {
    ComPtr<IDatasetName> datasetName =
        Make<IDatasetName>(m_isFeatureClass ? CLSID_FeatureClassName : CLSID_TableName);
    if (!datasetName) return E_FAIL;
    HRESULT hr = datasetName->put_Name(BString(m_name.c_str()));
    if (SUCCEEDED(hr)) hr = datasetName->put_Category(BString(kCategory));
    if (FAILED(hr)) return hr;
    if (ComPtr<IDataset> workspaceDataset = QueryAs<IDataset>(m_workspace.get())) {
      ComPtr<IName> workspaceName;
      workspaceDataset->get_FullName(workspaceName.put());
      datasetName->putref_WorkspaceName(QueryAs<IWorkspaceName>(workspaceName.get()).get());
    }
    if (m_isFeatureClass) {
      if (ComPtr<IFeatureClassName> featureName = QueryAs<IFeatureClassName>(datasetName.get())) {
        featureName->put_ShapeType(m_shapeType);
        featureName->put_FeatureType(ovixFeatureTypeSimple);
        featureName->put_ShapeFieldName(BString(m_shapeFieldName.c_str()));
      }
    }
    return datasetName->QueryInterface(IID_IName, reinterpret_cast<void**>(name));
  });
}

HRESULT InMemoryClassBase::Delete() {
  m_liveRecords.Reset();
  while (RowRecord_st* record = m_liveRecords.Next()) FreeRecord(record);
  m_liveRecords.Empty();
  if (m_oidIndex) m_oidIndex->Clear();
  m_swapFile.reset();
  if (!m_workspace) return S_OK;
  ComPtr<IFeatureWorkspaceImpl> registry = QueryAs<IFeatureWorkspaceImpl>(m_workspace.get());
  if (!registry) return E_NOINTERFACE;
  // The registry's reference may be the last but the caller's: keep the class alive to the end.
  IDataset* self = static_cast<IDataset*>(this);
  self->AddRef();
  HRESULT hr = registry->UnregisterTable(BString(m_name.c_str()));
  if (SUCCEEDED(hr)) {
    if (ComPtr<IWorkspaceEventsImpl> events = QueryAs<IWorkspaceEventsImpl>(m_workspace.get())) {
      HRESULT announced = events->BroadcastDatasetDeleted(self);
      if (FAILED(announced)) hr = announced;
    }
  }
  self->Release();
  return FAILED(hr) ? hr : S_OK;
}

// IDatasetEdit

HRESULT InMemoryClassBase::IsBeingEdited(VARIANT_BOOL* edited) {
  if (!edited) return E_POINTER;
  *edited = m_isBeingEdited ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// ITableImpl

HRESULT InMemoryClassBase::get_QueryDef(IQueryDef** queryDef) {
  return m_queryDef.CopyTo(queryDef);
}

HRESULT InMemoryClassBase::putref_QueryDef(IQueryDef* queryDef) {
  m_queryDef = ComPtr<IQueryDef>(queryDef);
  return S_OK;
}

// IObjectClass, IFeatureClass

HRESULT InMemoryClassBase::get_ObjectClassID(LONG* id) {
  if (!id) return E_POINTER;
  *id = -1;
  return S_OK;
}

HRESULT InMemoryClassBase::get_RelationshipClasses(ovixRelRole, IEnumRelationshipClass** classes) {
  HRESULT hr = framework::EmptyEnum<IEnumRelationshipClass, IRelationshipClass>::Create(classes);
  return FAILED(hr) ? hr : S_FALSE;
}

HRESULT InMemoryClassBase::get_ShapeType(ovixGeometryType* type) {
  if (!type) return E_POINTER;
  *type = m_shapeType;
  return S_OK;
}

HRESULT InMemoryClassBase::get_FeatureType(ovixFeatureType* type) {
  if (!type) return E_POINTER;
  *type = ovixFeatureTypeSimple;
  return S_OK;
}

// IClass

HRESULT InMemoryClassBase::get_Fields(IFields** fields) { return m_fields.CopyTo(fields); }

HRESULT InMemoryClassBase::get_HasOID(VARIANT_BOOL* hasOID) {
  if (!hasOID) return E_POINTER;
  *hasOID = VARIANT_TRUE;
  return S_OK;
}

HRESULT InMemoryClassBase::get_OIDFieldName(BSTR* name) { return CopyText(m_oidFieldName, name); }

HRESULT InMemoryClassBase::get_ShapeFieldName(BSTR* name) {
  return CopyText(m_shapeFieldName, name);
}

HRESULT InMemoryClassBase::get_Extension(IUnknown** extension) {
  if (!extension) return E_POINTER;
  *extension = nullptr;
  return S_OK;
}

HRESULT InMemoryClassBase::AddIndex(IIndex* index) { return index ? E_NOTIMPL : E_POINTER; }

HRESULT InMemoryClassBase::get_GlobalIDFieldIndex(LONG* index) {
  if (!index) return E_POINTER;
  *index = -1;
  return S_OK;
}

HRESULT InMemoryClassBase::FindField(BSTR name, LONG* index) {
  if (!m_fields) return E_FAIL;
  return m_fields->FindField(name, index);
}

HRESULT InMemoryClassBase::get_Indexes(IIndexes** indexes) { return m_indexes.CopyTo(indexes); }

HRESULT InMemoryClassBase::get_CLSID(IUID** clsid) {
  if (!clsid) return E_POINTER;
  *clsid = nullptr;
  ComPtr<IUIDAdmin> uid = Make<IUIDAdmin>(CLSID_UID);
  if (!uid) return E_FAIL;
  HRESULT hr = uid->put_GUID(&m_instanceCLSID);
  if (FAILED(hr)) return hr;
  return uid->QueryInterface(IID_IUID, reinterpret_cast<void**>(clsid));
}

HRESULT InMemoryClassBase::get_OIDFieldIndex(LONG* index) {
  if (!index) return E_POINTER;
  *index = m_oidFieldIndex;
  return S_OK;
}

HRESULT InMemoryClassBase::get_ShapeFieldIndex(LONG* index) {
  if (!index) return E_POINTER;
  *index = m_shapeFieldIndex;
  return S_OK;
}

HRESULT InMemoryClassBase::get_HasZs(VARIANT_BOOL* hasZ) {
  if (!hasZ) return E_POINTER;
  *hasZ = m_hasZ ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT InMemoryClassBase::get_HasMs(VARIANT_BOOL* hasM) {
  if (!hasM) return E_POINTER;
  *hasM = m_hasM ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT InMemoryClassBase::GetGeometryDef(IGeometryDef** definition) {
  if (!definition) return E_POINTER;
  *definition = nullptr;
  if (!m_isFeatureClass || !m_fields) return S_FALSE;
  ComPtr<IField> field;
  HRESULT hr = m_fields->get_Field(m_shapeFieldIndex, field.put());
  if (FAILED(hr)) return hr;
  return field->get_GeometryDef(definition);
}

// IFeatureClassImpl

HRESULT InMemoryClassBase::get_AreaFieldIndex(LONG* index) {
  if (!index) return E_POINTER;
  *index = m_areaFieldIndex;
  return m_areaFieldIndex == -1 ? S_FALSE : S_OK;
}

HRESULT InMemoryClassBase::get_LengthFieldIndex(LONG* index) {
  if (!index) return E_POINTER;
  *index = m_lengthFieldIndex;
  return m_lengthFieldIndex == -1 ? S_FALSE : S_OK;
}

HRESULT InMemoryClassBase::GetProjectionHintInfo(ISpatialReference*, ISpatialReference*,
                                                 ovixTransformDirection*, IUnknown**, LONG*) {
  return E_NOTIMPL;
}

// ISubtypes

HRESULT InMemoryClassBase::get_SubtypeFieldIndex(LONG* index) {
  if (!index) return E_POINTER;
  *index = -1;
  return S_FALSE;
}

HRESULT InMemoryClassBase::get_SubtypeName(LONG, BSTR*) { return E_NOTIMPL; }

HRESULT InMemoryClassBase::get_DefaultValue(LONG, BSTR fieldName, VARIANT* value) {
  if (!fieldName || !value) return E_POINTER;
  VariantClear(value);
  LONG index = -1;
  if (!m_fields || FAILED(m_fields->FindField(fieldName, &index)) || index < 0 ||
      index == m_oidFieldIndex || index == m_shapeFieldIndex) {
    return S_FALSE;
  }
  ComPtr<IField> field;
  HRESULT hr = m_fields->get_Field(index, field.put());
  if (FAILED(hr)) return hr;
  if (!field) return S_FALSE;
  return field->get_DefaultValue(value);
}

HRESULT InMemoryClassBase::get_Domain(LONG, BSTR fieldName, IDomain** domain) {
  if (!domain) return E_POINTER;
  *domain = nullptr;
  if (!m_fields) return S_FALSE;
  LONG index = -1;
  HRESULT hr = m_fields->FindField(fieldName, &index);
  if (FAILED(hr)) return hr;
  if (index < 0) return S_FALSE;
  ComPtr<IField> field;
  if (FAILED(hr = m_fields->get_Field(index, field.put()))) return hr;
  if (!field) return S_FALSE;
  return field->get_Domain(domain);
}

// IInMemoryClassImpl

HRESULT InMemoryClassBase::putref_Workspace(IWorkspace* workspace) {
  if (workspace != m_workspace.get()) m_workspace = ComPtr<IWorkspace>(workspace);
  return S_OK;
}

HRESULT InMemoryClassBase::put_SaveRowsOnPersist(VARIANT_BOOL save) {
  m_saveRowsOnPersist = save == VARIANT_TRUE;
  return S_OK;
}

HRESULT InMemoryClassBase::get_SaveRowsOnPersist(VARIANT_BOOL* save) {
  if (!save) return E_POINTER;
  *save = m_saveRowsOnPersist ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT InMemoryClassBase::put_LoadRowsOnPersist(VARIANT_BOOL load) {
  m_loadRowsOnPersist = load == VARIANT_TRUE;
  return S_OK;
}

HRESULT InMemoryClassBase::get_LoadRowsOnPersist(VARIANT_BOOL* load) {
  if (!load) return E_POINTER;
  *load = m_loadRowsOnPersist ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

}  // namespace geostore
