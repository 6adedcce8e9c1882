// StandardDatafile: the table header in the main record file's user header: version, flags word,
// field count, field definitions and, up to version 3, the enciphered table GUID.
#include <cstring>
#include <limits>
#include <vector>

#include <ids/geodatabase/fields.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>
#include <platform/guarded.h>
#include <platform/guid.h>
#include <zyqcore/create_instance.h>
#include <zyqcore/encrypt.h>
#include <zyqcore/vl_int.h>

#include "storage/header_cursor.h"
#include "storage/standard_datafile.h"

namespace folderstore {

bool HeaderReader::ReadVLUInt(uint32_t& value) {
  if (failed_) return false;
  const uint8_t* next = VLUInt::Expand(at_, end_, value);
  if (!next) {
    failed_ = true;
    return false;
  }
  at_ = next;
  return true;
}

uint8_t* HeaderWriter::Room(int32_t count) {
  if (count < 0 || count > std::numeric_limits<int32_t>::max() - length_) throw std::bad_alloc();
  if (length_ + count > buffer_.capacity && !buffer_.Allocate(length_ + count, AllocateKeep))
    throw std::bad_alloc();
  uint8_t* at = buffer_.data + length_;
  length_ += count;
  return at;
}

void HeaderWriter::WriteVLUInt(uint32_t value) {
  uint8_t bytes[VLUInt::kMaxBytes];
  int32_t length = static_cast<int32_t>(VLUInt::Compress(value, bytes) - bytes);
  WriteBytes(bytes, length);
}

struct StandardDatafile::HeaderState {
  int32_t headerVersion;
  CharacterFormat characterFormat;
  GeometryFormat geometryFormat;
  StorageType geometryStorage;
  StorageType blobStorage;
  uint8_t hasGeometry;
  ovixGeometryType geometryType;
  uint8_t hasM;
  uint8_t hasZ;
  WKSEnvelope extent;
  double mRange[2];
  double zRange[2];
  LONG oidField;
  LONG shapeField;
  LONG rasterField;
  LONG globalIdField;
  RasterType rasterType;
  BString rasterFieldName;
  ComPtr<ISpatialReference> spatialReference;
  GUID tableGuid;
  int32_t geometryMarker;
  uint8_t fieldsChanged;
  std::vector<uint8_t> rasterDefinition;
};

void StandardDatafile::SaveHeaderState(HeaderState& s) const {
  s.headerVersion = headerVersion_;
  s.characterFormat = characterFormat_;
  s.geometryFormat = geometryFormat_;
  s.geometryStorage = geometryStorage_;
  s.blobStorage = blobStorage_;
  s.hasGeometry = hasGeometry_;
  s.geometryType = geometryType_;
  s.hasM = hasM_;
  s.hasZ = hasZ_;
  s.extent = extent_;
  std::memcpy(s.mRange, mRange_, sizeof mRange_);
  std::memcpy(s.zRange, zRange_, sizeof zRange_);
  s.oidField = oidFieldIndex_;
  s.shapeField = shapeFieldIndex_;
  s.rasterField = rasterFieldIndex_;
  s.globalIdField = globalIdFieldIndex_;
  s.rasterType = rasterType_;
  s.rasterFieldName = BString(rasterFieldName_);
  s.spatialReference = ComPtr<ISpatialReference>(spatialReference_);
  s.tableGuid = tableGuid_;
  s.geometryMarker = geometryMarker_;
  s.fieldsChanged = fieldsChanged_;
  s.rasterDefinition = rasterDefinition_;
}

void StandardDatafile::RestoreHeaderState(HeaderState& s) {
  headerVersion_ = s.headerVersion;
  characterFormat_ = s.characterFormat;
  geometryFormat_ = s.geometryFormat;
  geometryStorage_ = s.geometryStorage;
  blobStorage_ = s.blobStorage;
  hasGeometry_ = s.hasGeometry;
  geometryType_ = s.geometryType;
  hasM_ = s.hasM;
  hasZ_ = s.hasZ;
  extent_ = s.extent;
  std::memcpy(mRange_, s.mRange, sizeof mRange_);
  std::memcpy(zRange_, s.zRange, sizeof zRange_);
  oidFieldIndex_ = s.oidField;
  shapeFieldIndex_ = s.shapeField;
  rasterFieldIndex_ = s.rasterField;
  globalIdFieldIndex_ = s.globalIdField;
  rasterType_ = s.rasterType;
  SysFreeString(rasterFieldName_);
  rasterFieldName_ = s.rasterFieldName.detach();
  if (spatialReference_) spatialReference_->Release();
  spatialReference_ = s.spatialReference.detach();
  tableGuid_ = s.tableGuid;
  geometryMarker_ = s.geometryMarker;
  fieldsChanged_ = s.fieldsChanged;
  rasterDefinition_ = std::move(s.rasterDefinition);
}

HRESULT StandardDatafile::ReadHeader(bool buildFields) {
  if (recordFiles_.Count() == 0) return E_UNEXPECTED;
  pagestore::VFileNG* main = recordFiles_[0];
  int32_t length = main->GetUserHeaderLength();
  if (length <= 0) return E_UNEXPECTED;
  if (!headerBuffer_.Allocate(length, AllocateFresh)) return E_OUTOFMEMORY;
  if (!main->ReadUserHeader(headerBuffer_.data, headerBuffer_.capacity)) return E_FAIL;
  HeaderState saved;
  HRESULT hr = Guarded([&] {
    SaveHeaderState(saved);
    HeaderReader cursor(headerBuffer_.data, length);
    return ParseHeader(cursor, buildFields);
  });
  if (FAILED(hr)) Guarded([&] { RestoreHeaderState(saved); });
  return hr;
}

HRESULT StandardDatafile::ParseHeader(HeaderReader& cursor, bool buildFields) {
  int32_t version = 0;
  uint32_t flags = 0;
  uint16_t count = 0;
  if (!cursor.Read(version) || version < 1 || version > kMaxHeaderVersion) return E_FAIL;
  headerVersion_ = version;
  if (!cursor.Read(flags)) return E_FAIL;
  characterFormat_ = (flags & kUtf8Flag) ? CharacterFormatUTF8 : CharacterFormatUTF16;
  blobStorage_ = (flags & kBlobOutOfLineFlag) ? StorageOutOfLine : StorageInline;
  if (flags & kGeometryTypeMask) {
    geometryType_ = static_cast<ovixGeometryType>(flags & kGeometryTypeMask);
    hasZ_ = (flags & kHasZFlag) ? 1 : 0;
    hasM_ = (flags & kHasMFlag) ? 1 : 0;
    geometryFormat_ =
        (flags & kCompressedGeometryFlag) ? GeometryFormatCompressed : GeometryFormatPlain;
    geometryStorage_ = (flags & kGeometryOutOfLineFlag) ? StorageOutOfLine : StorageInline;
    hasGeometry_ = 1;
  } else {
    hasGeometry_ = 0;
  }
  if (!cursor.Read(count)) return E_FAIL;

  if (!buildFields) {
    for (LONG i = 0; i < count; ++i) {
      HRESULT hr = ReadFieldDef(cursor, i, nullptr);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  }

  // Build the field set anew and take it only when the whole header has been read.
  ComPtr<IFieldsEdit> fields;
  HRESULT hr = ZyqCreateInstance(CLSID_Fields, nullptr, CLSCTX_INPROC_SERVER, IidOf<IFieldsEdit>(),
                                 fields.put_void());
  if (FAILED(hr)) return hr;
  if (FAILED(hr = fields->put_FieldCount(count))) return hr;
  if (ComPtr<IFieldsInfo> info = QueryAs<IFieldsInfo>(fields.get())) {
    LONG* map = nullptr;
    if (SUCCEEDED(info->get_FieldMap(&map)) && map) {
      for (LONG i = 0; i < count; ++i) map[i] = i;
    }
  }
  oidFieldIndex_ = shapeFieldIndex_ = rasterFieldIndex_ = globalIdFieldIndex_ = -1;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IFieldEdit> field;
    ZyqCreateInstance(CLSID_Field, nullptr, CLSCTX_INPROC_SERVER, IidOf<IFieldEdit>(),
                      field.put_void());
    if (FAILED(hr = ReadFieldDef(cursor, i, field.get()))) return hr;
    if (field && FAILED(hr = fields->putref_Field(i, field.get()))) return hr;
  }
  if (version <= 3 && FAILED(hr = ReadTableGuid(cursor))) return hr;
  if (fields_) fields_->Release();
  fields_ = fields.detach();
  InitializeFieldLocators();
  fieldsChanged_ = 0;
  extentChanged_ = 0;
  return S_OK;
}

HRESULT StandardDatafile::ReadTableGuid(HeaderReader& cursor) {
  // The GUID text is the header's last part and nothing else depends on it: a text that is
  // missing, cut short (another writer's filler) or does not decipher (another writer's cipher)
  // leaves the table GUID null rather than refusing the table.
  tableGuid_ = GUID_NULL;
  uint16_t length = 0;
  if (!cursor.Read(length) || length > cursor.Remaining()) return S_OK;
  const uint8_t* bytes = cursor.Position();
  cursor.Skip(length);
  Variant enciphered;
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, length);
  if (!array) return E_FAIL;
  enciphered.vt = VT_ARRAY | VT_UI1;
  enciphered.parray = array;
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(array, &data))) return E_FAIL;
  if (length) std::memcpy(data, bytes, length);
  SafeArrayUnaccessData(array);
  String text;
  GUID guid = GUID_NULL;
  if (SUCCEEDED(Encrypt::DecryptString(enciphered, text)) &&
      SUCCEEDED(CLSIDFromString(text, &guid)))
    tableGuid_ = guid;
  else
    tableGuid_ = GUID_NULL;
  return S_OK;
}

HRESULT StandardDatafile::WriteHeader(bool lastFieldIsNew) {
  return Guarded([&]() -> HRESULT {
    if (!IsOpen() || accessMode_ == Read) {
      if (FAILED(Open(ReadWrite))) return E_FAIL;
    }
    if (!fields_) return E_UNEXPECTED;
    LONG count = 0;
    HRESULT hr = fields_->get_FieldCount(&count);
    if (FAILED(hr)) return hr;
    if (count < 0 || count > 0xFFFF) return E_FAIL;
    if (!headerBuffer_.Allocate(count * 300 + 2048, AllocateFresh)) return E_OUTOFMEMORY;
    HeaderWriter cursor(headerBuffer_);
    if (headerVersion_ < 2) headerVersion_ = 2;
    cursor.Write(headerVersion_);
    cursor.Write(uint32_t{0});
    cursor.Write(static_cast<uint16_t>(count));
    oidFieldIndex_ = shapeFieldIndex_ = rasterFieldIndex_ = globalIdFieldIndex_ = -1;
    for (LONG i = 0; i < count; ++i) {
      ComPtr<IField> field;
      if (FAILED(hr = fields_->get_Field(i, field.put()))) return hr;
      int32_t start = cursor.Length();
      if (FAILED(hr = WriteFieldDef(cursor, field.get()))) return hr;
      if (lastFieldIsNew && i == count - 1) {
        ComPtr<IFieldEdit> stored;
        hr = ZyqCreateInstance(CLSID_Field, nullptr, CLSCTX_INPROC_SERVER, IidOf<IFieldEdit>(),
                               stored.put_void());
        if (FAILED(hr)) return hr;
        HeaderReader back(cursor.At(start), cursor.Length() - start);
        if (FAILED(hr = ReadFieldDef(back, i, stored.get()))) return hr;
        ComPtr<IFieldsEdit> edit = QueryAs<IFieldsEdit>(fields_);
        if (!edit) return E_NOINTERFACE;
        if (FAILED(hr = edit->putref_Field(i, stored.get()))) return hr;
        field = ComPtr<IField>(stored.get());
      }
      ovixFieldType type;
      if (FAILED(hr = field->get_Type(&type))) return hr;
      switch (type) {
        case ovixFieldTypeOID: oidFieldIndex_ = i; break;
        case ovixFieldTypeGeometry: shapeFieldIndex_ = i; break;
        case ovixFieldTypeRaster: rasterFieldIndex_ = i; break;
        case ovixFieldTypeGlobalID: globalIdFieldIndex_ = i; break;
        default: break;
      }
    }
    // A table whose shape field was deleted has no geometry any more.
    if (shapeFieldIndex_ < 0) hasGeometry_ = 0;
    uint32_t flags = characterFormat_ == CharacterFormatUTF8 ? kUtf8Flag : 0;
    if (blobStorage_ == StorageOutOfLine) flags |= kBlobOutOfLineFlag;
    if (hasGeometry_ && shapeFieldIndex_ >= 0) {
      flags |= static_cast<uint32_t>(geometryType_) & kGeometryTypeMask;
      if (geometryFormat_ == GeometryFormatCompressed) flags |= kCompressedGeometryFlag;
      if (geometryStorage_ == StorageOutOfLine) flags |= kGeometryOutOfLineFlag;
      if (hasM_) flags |= kHasMFlag;
      if (hasZ_) flags |= kHasZFlag;
    }
    std::memcpy(cursor.At(4), &flags, 4);
    if (headerVersion_ <= 3) {
      wchar_t text[64];
      StringFromGUID2(tableGuid_, text, 64);
      Variant enciphered;
      if (FAILED(Encrypt::EncryptString(text, &enciphered))) return E_FAIL;
      LONG lower = 0, upper = -1;
      void* data = nullptr;
      if (enciphered.vt != (VT_ARRAY | VT_UI1) ||
          FAILED(SafeArrayGetLBound(enciphered.parray, 1, &lower)) ||
          FAILED(SafeArrayGetUBound(enciphered.parray, 1, &upper)) || upper - lower + 1 > 0xFFFF)
        return E_FAIL;
      uint16_t length = static_cast<uint16_t>(upper - lower + 1);
      if (FAILED(SafeArrayAccessData(enciphered.parray, &data))) return E_FAIL;
      std::vector<uint8_t> bytes(static_cast<const uint8_t*>(data),
                                 static_cast<const uint8_t*>(data) + length);
      SafeArrayUnaccessData(enciphered.parray);
      cursor.Write(length);
      cursor.WriteBytes(bytes.data(), length);
    }
    if (!recordFiles_[0]->WriteUserHeader(headerBuffer_.data, cursor.Length())) return E_FAIL;
    fieldsChanged_ = 0;
    extentChanged_ = 0;
    return S_OK;
  });
}

}  // namespace folderstore
