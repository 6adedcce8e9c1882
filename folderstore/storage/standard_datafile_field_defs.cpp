// StandardDatafile: the field definitions of the table header and the spatial reference block
// that geometry and raster definitions embed; the coordinate reference of shape compression.
#include <cmath>
#include <cstring>
#include <string>

#include <ids/geodatabase/fields.h>
#include <ids/geodatabase/geometry_def.h>
#include <ids/geodatabase/datasets.h>
#include <ids/geometry/spatial_reference.h>
#include <pagestore/unicode_text.h>
#include <interfaces/geodatabase/result_codes.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>
#include <platform/guarded.h>
#include <recordkitlib/recordkit_util.h>
#include <zyqcore/create_instance.h>
#include <zyqcore/variant.h>

#include "storage/header_cursor.h"
#include "storage/standard_datafile.h"

namespace folderstore {

namespace {

// The longest field name a table keeps, in characters.
constexpr int32_t kMaxColumn = 64;

// The 16-bit units of the first `count` characters.
int32_t Utf16Units(const wchar_t* text, size_t count) {
  return text ? static_cast<int32_t>(pagestore::unicode::Utf16Length(text, count)) : 0;
}

// The text of `units` 16-bit units.
std::wstring TextOfUnits(const uint8_t* bytes, int32_t units) {
  std::wstring text(static_cast<size_t>(units), L'\0');
  text.resize(pagestore::unicode::FromUtf16(bytes, static_cast<size_t>(units), text.data()));
  return text;
}

// Writes a text as its unit count in one byte and its units, cut to at most `maxUnits` units
// without splitting a surrogate pair.
void WriteShortText(HeaderWriter& cursor, const wchar_t* text, int32_t maxUnits) {
  size_t kept = text ? std::wcslen(text) : 0;
  while (Utf16Units(text, kept) > maxUnits) --kept;
  int32_t units = Utf16Units(text, kept);
  cursor.Write(static_cast<uint8_t>(units));
  if (units) pagestore::unicode::ToUtf16(text, kept, cursor.Room(units * 2));
}

// Reads `units` units of text; false when they do not fit in what remains.
bool ReadText(HeaderReader& cursor, int32_t units, std::wstring& text) {
  const uint8_t* at = cursor.Position();
  if (!cursor.Skip(units * 2)) return false;
  text = TextOfUnits(at, units);
  return true;
}

bool IsValueType(ovixFieldType type) {
  return type >= ovixFieldTypeSmallInteger && type <= ovixFieldTypeDate;
}

// The stored bytes of a default value of a value type; empty for no default.
HRESULT DefaultValueBytes(ovixFieldType type, const VARIANT& given, CharacterFormat format,
                          std::string& bytes) {
  bytes.clear();
  if (given.vt == VT_EMPTY || given.vt == VT_NULL) return S_OK;
  Variant value;
  VARTYPE target = VT_EMPTY;
  switch (type) {
    case ovixFieldTypeSmallInteger: target = VT_I2; break;
    case ovixFieldTypeInteger: target = VT_I4; break;
    case ovixFieldTypeSingle: target = VT_R4; break;
    case ovixFieldTypeDouble: target = VT_R8; break;
    case ovixFieldTypeString: target = VT_BSTR; break;
    case ovixFieldTypeDate: target = VT_DATE; break;
    default: return S_OK;
  }
  HRESULT hr = value.ChangeType(target, &given);
  if (FAILED(hr)) return hr;
  switch (type) {
    case ovixFieldTypeSmallInteger:
      bytes.assign(reinterpret_cast<const char*>(&value.iVal), 2);
      break;
    case ovixFieldTypeInteger: bytes.assign(reinterpret_cast<const char*>(&value.lVal), 4); break;
    case ovixFieldTypeSingle: bytes.assign(reinterpret_cast<const char*>(&value.fltVal), 4); break;
    case ovixFieldTypeDouble: bytes.assign(reinterpret_cast<const char*>(&value.dblVal), 8); break;
    case ovixFieldTypeDate: bytes.assign(reinterpret_cast<const char*>(&value.date), 8); break;
    case ovixFieldTypeString: {
      const wchar_t* text = value.bstrVal ? value.bstrVal : L"";
      int32_t length = static_cast<int32_t>(SysStringLen(value.bstrVal));
      size_t count = static_cast<size_t>(length);
      if (format == CharacterFormatUTF8) {
        bytes.resize(pagestore::unicode::Utf8Length(text, count));
        pagestore::unicode::ToUtf8(text, count, reinterpret_cast<uint8_t*>(bytes.data()));
      } else {
        bytes.resize(pagestore::unicode::Utf16Length(text, count) * 2);
        pagestore::unicode::ToUtf16(text, count, reinterpret_cast<uint8_t*>(bytes.data()));
      }
      break;
    }
    default: break;
  }
  return S_OK;
}

// The default value of a value type from its stored bytes; VT_EMPTY when the bytes do not hold
// one of the type's size.
void DefaultValueFromBytes(ovixFieldType type, const uint8_t* bytes, uint32_t count,
                           CharacterFormat format, Variant& value) {
  auto fixed = [&](VARTYPE vt, void* slot, uint32_t size) {
    if (count != size) return;
    std::memcpy(slot, bytes, size);
    value.vt = vt;
  };
  value.Clear();
  switch (type) {
    case ovixFieldTypeSmallInteger: fixed(VT_I2, &value.iVal, 2); break;
    case ovixFieldTypeInteger: fixed(VT_I4, &value.lVal, 4); break;
    case ovixFieldTypeSingle: fixed(VT_R4, &value.fltVal, 4); break;
    case ovixFieldTypeDouble: fixed(VT_R8, &value.dblVal, 8); break;
    case ovixFieldTypeDate: fixed(VT_DATE, &value.date, 8); break;
    case ovixFieldTypeString: {
      std::wstring text;
      if (format == CharacterFormatUTF8) {
        text.resize(count);
        text.resize(pagestore::unicode::FromUtf8(bytes, count, text.data()));
      } else {
        text = TextOfUnits(bytes, static_cast<int32_t>(count / 2));
      }
      value = Variant(String(text.c_str(), static_cast<int32_t>(text.size())));
      if (text.empty()) value = Variant(L"");
      break;
    }
    default: break;
  }
}

}  // namespace

HRESULT StandardDatafile::WriteFieldDef(HeaderWriter& cursor, IField* field) {
  if (!field) return E_POINTER;
  BString name;
  HRESULT hr = field->get_Name(&name);
  if (FAILED(hr)) return hr;
  if (Utf16Units(name, name.length()) > kMaxColumn) return GDB_E_FIELD_NAME_TOO_LONG;
  WriteShortText(cursor, name, kMaxColumn);

  BString alias;
  VARIANT_BOOL aliasSet = VARIANT_FALSE;
  if (ComPtr<IFieldImpl> impl = QueryAs<IFieldImpl>(field)) impl->get_AliasNameSet(&aliasSet);
  if (aliasSet && SUCCEEDED(field->get_AliasName(&alias)) && alias.get() &&
      String(alias.get()).CompareNoCase(name.get() ? name.get() : L"") != 0) {
    WriteShortText(cursor, alias, 255);
  } else {
    cursor.Write(uint8_t{0});
  }

  ovixFieldType type;
  LONG length = 0;
  if (FAILED(hr = field->get_Type(&type)) || FAILED(hr = field->get_Length(&length))) return hr;
  cursor.Write(static_cast<uint8_t>(type));
  if (type == ovixFieldTypeString) {
    cursor.Write(static_cast<int32_t>(length));
  } else {
    cursor.Write(static_cast<uint8_t>(length < 0 ? 0 : length > 255 ? 255 : length));
  }
  VARIANT_BOOL nullable = VARIANT_FALSE, required = VARIANT_FALSE, editable = VARIANT_FALSE;
  field->get_IsNullable(&nullable);
  field->get_Required(&required);
  field->get_Editable(&editable);
  cursor.Write(static_cast<uint8_t>((nullable ? 1 : 0) | (required ? 2 : 0) | (editable ? 4 : 0)));

  if (IsValueType(type)) {
    Variant given;
    field->get_DefaultValue(&given);
    std::string bytes;
    if (FAILED(hr = DefaultValueBytes(type, given, characterFormat_, bytes))) return hr;
    cursor.WriteVLUInt(static_cast<uint32_t>(bytes.size()));
    cursor.WriteBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    return S_OK;
  }
  if (type == ovixFieldTypeGeometry) {
    hasGeometry_ = 1;
    ComPtr<IGeometryDef> definition;
    if (FAILED(field->get_GeometryDef(definition.put())) || !definition) return E_FAIL;
    ovixGeometryType geometryType = ovixGeometryNull;
    VARIANT_BOOL hasM = VARIANT_FALSE, hasZ = VARIANT_FALSE;
    definition->get_GeometryType(&geometryType);
    definition->get_HasM(&hasM);
    definition->get_HasZ(&hasZ);
    geometryType_ = geometryType;
    hasM_ = hasM ? 1 : 0;
    hasZ_ = hasZ ? 1 : 0;
    if (!spatialReference_) definition->get_SpatialReference(&spatialReference_);
    if (FAILED(hr = WriteSpatialRef(cursor, spatialReference_))) return hr;
    cursor.Write(extent_);
    if (hasZ_) cursor.Write(zRange_);
    if (hasM_) cursor.Write(mRange_);
    if (geometryFormat_ == GeometryFormatCompressed) cursor.Write(uint8_t{0});
    if (headerVersion_ > 1) {
      LONG grids = 0;
      definition->get_GridCount(&grids);
      if (grids < 0) grids = 0;
      cursor.Write(static_cast<int32_t>(grids));
      for (LONG i = 0; i < grids; ++i) {
        double size = 0.0;
        definition->get_GridSize(i, &size);
        cursor.Write(size);
      }
    }
    return S_OK;
  }
  if (type == ovixFieldTypeRaster) {
    // No raster definition object stands for the field: its stored definition is written back as
    // read, and a new raster field gets an empty one (no text, no spatial reference, by path).
    if (rasterFieldName_ &&
        String(rasterFieldName_).CompareNoCase(name.get() ? name.get() : L"") == 0 &&
        !rasterDefinition_.empty()) {
      cursor.WriteBytes(rasterDefinition_.data(), static_cast<int32_t>(rasterDefinition_.size()));
    } else {
      cursor.Write(uint8_t{0});
      if (FAILED(hr = WriteSpatialRef(cursor, nullptr))) return hr;
      cursor.Write(uint8_t{RasterByPath});
    }
  }
  return S_OK;
}

HRESULT StandardDatafile::WriteSpatialRef(HeaderWriter& cursor, ISpatialReference* reference) {
  BString text;
  if (reference) reference->ExportToText(&text);
  int32_t units = Utf16Units(text, text.length());
  if (units > 0x7FFF) return E_FAIL;
  cursor.Write(static_cast<uint16_t>(units * 2));
  if (units) pagestore::unicode::ToUtf16(text, text.length(), cursor.Room(units * 2));
  VARIANT_BOOL xy = VARIANT_FALSE, m = VARIANT_FALSE, z = VARIANT_FALSE;
  if (reference) {
    reference->HasXYPrecision(&xy);
    reference->HasMPrecision(&m);
    reference->HasZPrecision(&z);
  }
  cursor.Write(static_cast<uint8_t>((xy ? 1 : 0) | (m ? 2 : 0) | (z ? 4 : 0)));
  double a = 0, b = 0, c = 0;
  if (xy) {
    reference->GetFalseOriginAndUnits(&a, &b, &c);
    cursor.Write(a);
    cursor.Write(b);
    cursor.Write(c);
  }
  if (m) {
    reference->GetMFalseOriginAndUnits(&a, &b);
    cursor.Write(a);
    cursor.Write(b);
  }
  if (z) {
    reference->GetZFalseOriginAndUnits(&a, &b);
    cursor.Write(a);
    cursor.Write(b);
  }
  ComPtr<ISpatialReferenceTolerance> tolerance =
      reference ? QueryAs<ISpatialReferenceTolerance>(reference) : nullptr;
  double value = 0.0;
  if (xy) {
    if (tolerance) tolerance->get_XYTolerance(&value);
    cursor.Write(value);
  }
  if (m) {
    value = 0.0;
    if (tolerance) tolerance->get_MTolerance(&value);
    cursor.Write(value);
  }
  if (z) {
    value = 0.0;
    if (tolerance) tolerance->get_ZTolerance(&value);
    cursor.Write(value);
  }
  return S_OK;
}

HRESULT StandardDatafile::ReadFieldDef(HeaderReader& cursor, LONG position, IFieldEdit* field) {
  uint8_t nameLength = 0;
  if (!cursor.Read(nameLength)) return E_FAIL;
  if (nameLength > kMaxColumn) return GDB_E_FIELD_NAME_TOO_LONG;
  std::wstring name;
  if (!ReadText(cursor, nameLength, name)) return E_FAIL;
  HRESULT hr;
  if (field && FAILED(hr = field->put_Name(BString(name.c_str())))) return hr;
  uint8_t aliasLength = 0;
  if (!cursor.Read(aliasLength)) return E_FAIL;
  if (aliasLength) {
    std::wstring alias;
    if (!ReadText(cursor, aliasLength, alias)) return E_FAIL;
    if (field && FAILED(hr = field->put_AliasName(BString(alias.c_str())))) return hr;
  }
  uint8_t typeCode = 0;
  if (!cursor.Read(typeCode)) return E_FAIL;
  ovixFieldType type = static_cast<ovixFieldType>(typeCode);
  LONG length = 0;
  if (type == ovixFieldTypeString) {
    int32_t wide = 0;
    if (!cursor.Read(wide)) return E_FAIL;
    length = wide;
  } else {
    uint8_t narrow = 0;
    if (!cursor.Read(narrow)) return E_FAIL;
    length = narrow;
  }
  uint8_t flags = 0;
  if (!cursor.Read(flags)) return E_FAIL;
  if (field) {
    if (FAILED(hr = field->put_Type(type))) return hr;
    if (FAILED(hr = field->put_Length(length))) return hr;
    if (FAILED(hr = field->put_IsNullable((flags & 1) ? VARIANT_TRUE : VARIANT_FALSE))) return hr;
    if (FAILED(hr = field->put_Required((flags & 2) ? VARIANT_TRUE : VARIANT_FALSE))) return hr;
    if (FAILED(hr = field->put_Editable((flags & 4) ? VARIANT_TRUE : VARIANT_FALSE))) return hr;
  }

  if (IsValueType(type)) {
    uint32_t count = 0;
    if (!cursor.ReadVLUInt(count) || count > static_cast<uint32_t>(cursor.Remaining()))
      return E_FAIL;
    if (count && field) {
      Variant value;
      DefaultValueFromBytes(type, cursor.Position(), count, characterFormat_, value);
      if (value.vt != VT_EMPTY && FAILED(hr = field->put_DefaultValue(value))) return hr;
    }
    cursor.Skip(static_cast<int32_t>(count));
    return S_OK;
  }
  switch (type) {
    case ovixFieldTypeOID: oidFieldIndex_ = position; return S_OK;
    case ovixFieldTypeGlobalID: globalIdFieldIndex_ = position; return S_OK;
    case ovixFieldTypeGeometry: break;
    case ovixFieldTypeRaster: {
      const uint8_t* start = cursor.Position();
      uint8_t textLength = 0;
      if (!cursor.Read(textLength) || !cursor.Skip(textLength * 2)) return E_FAIL;
      if (FAILED(hr = ReadSpatialRef(cursor, nullptr))) return hr;
      uint8_t kind = 0;
      if (!cursor.Read(kind)) return E_FAIL;
      if (field) {
        rasterType_ = static_cast<RasterType>(kind);
        rasterDefinition_.assign(start, cursor.Position());
        rasterFieldIndex_ = position;
        SysFreeString(rasterFieldName_);
        rasterFieldName_ = SysAllocString(name.c_str());
      }
      return S_OK;
    }
    default: return S_OK;
  }

  // Geometry.
  ComPtr<IGeometryDefEdit> definition;
  if (field) {
    shapeFieldIndex_ = position;
    hr = ZyqCreateInstance(CLSID_GeometryDef, nullptr, CLSCTX_INPROC_SERVER,
                           IidOf<IGeometryDefEdit>(), definition.put_void());
    if (FAILED(hr)) return hr;
    definition->put_GeometryType(geometryType_);
    definition->put_HasZ(hasZ_ ? VARIANT_TRUE : VARIANT_FALSE);
    definition->put_HasM(hasM_ ? VARIANT_TRUE : VARIANT_FALSE);
    if (spatialReference_) spatialReference_->Release();
    spatialReference_ = nullptr;
    if (FAILED(hr = ReadSpatialRef(cursor, &spatialReference_))) return hr;
    if (FAILED(hr = definition->putref_SpatialReference(spatialReference_))) return hr;
    if (FAILED(hr = field->putref_GeometryDef(definition.get()))) return hr;
  } else if (FAILED(hr = ReadSpatialRef(cursor, nullptr))) {
    return hr;
  }
  if (!cursor.Read(extent_)) return E_FAIL;
  if (hasZ_ && !cursor.Read(zRange_)) return E_FAIL;
  if (hasM_ && !cursor.Read(mRange_)) return E_FAIL;
  if (geometryFormat_ == GeometryFormatCompressed) {
    uint8_t marker = 0;
    if (!cursor.Read(marker)) return E_FAIL;
    geometryMarker_ = marker;
    if (marker != 0) return S_OK;
  }
  if (headerVersion_ <= 1) {
    if (definition) {
      definition->put_GridCount(1);
      definition->put_GridSize(0, -2.0);
    }
    return S_OK;
  }
  int32_t grids = 0;
  if (!cursor.Read(grids) || grids < 0 || grids > cursor.Remaining() / 8) return E_FAIL;
  std::vector<double> sizes(static_cast<size_t>(grids));
  for (double& size : sizes) cursor.Read(size);
  if (definition) {
    definition->put_GridCount(grids);
    for (int32_t i = 0; i < grids; ++i) definition->put_GridSize(i, sizes[static_cast<size_t>(i)]);
    return S_OK;
  }
  // A refresh: the shape field's definition follows the grid sizes another process stored.
  ComPtr<IField> shape;
  if (!fields_ || shapeFieldIndex_ < 0 ||
      FAILED(fields_->get_Field(shapeFieldIndex_, shape.put())) || !shape)
    return recordkitlib::RecordkitUtil::ChainError(GDB_E_FIELD_INDEX_OUT_OF_RANGE, IID_ITable);
  ComPtr<IGeometryDef> current;
  if (FAILED(shape->get_GeometryDef(current.put())) || !current) return S_OK;
  ComPtr<IGeometryDefEdit> edit = QueryAs<IGeometryDefEdit>(current.get());
  if (!edit) return S_OK;
  LONG count = 0;
  current->get_GridCount(&count);
  bool changed = count != grids;
  if (changed) edit->put_GridCount(grids);
  for (int32_t i = 0; i < grids; ++i) {
    double size = 0.0;
    current->get_GridSize(i, &size);
    if (changed || size != sizes[static_cast<size_t>(i)]) {
      edit->put_GridSize(i, sizes[static_cast<size_t>(i)]);
      changed = true;
    }
  }
  if (changed) FieldSetModified();
  return S_OK;
}

HRESULT StandardDatafile::ReadSpatialRef(HeaderReader& cursor, ISpatialReference** reference) {
  uint16_t length = 0;
  if (!cursor.Read(length) || length > cursor.Remaining()) return E_FAIL;
  ComPtr<ISpatialReference> made;
  if (length && reference) {
    ComPtr<ISpatialReferenceFactory> factory;
    HRESULT hr = ZyqCreateInstance(CLSID_SpatialReferenceEnvironment, nullptr, CLSCTX_INPROC_SERVER,
                                   IidOf<ISpatialReferenceFactory>(), factory.put_void());
    if (FAILED(hr)) return hr;
    std::wstring text = TextOfUnits(cursor.Position(), length / 2);
    LONG read = 0;
    hr = factory->CreateSpatialReferenceFromText(BString(text.c_str()), made.put(), &read);
    if (FAILED(hr)) return hr;
  }
  cursor.Skip(length);
  uint8_t flags = 0;
  if (!cursor.Read(flags)) return E_FAIL;
  double a = 0, b = 0, c = 0;
  if (flags & 1) {
    if (!cursor.Read(a) || !cursor.Read(b) || !cursor.Read(c)) return E_FAIL;
    if (made) made->SetFalseOriginAndUnits(a, b, c);
  }
  if (flags & 2) {
    if (!cursor.Read(a) || !cursor.Read(b)) return E_FAIL;
    if (made) made->SetMFalseOriginAndUnits(a, b);
  }
  if (flags & 4) {
    if (!cursor.Read(a) || !cursor.Read(b)) return E_FAIL;
    if (made) made->SetZFalseOriginAndUnits(a, b);
  }
  if (made) {
    if (ComPtr<IControlPrecision2> precision = QueryAs<IControlPrecision2>(made.get()))
      precision->put_IsHighPrecision(VARIANT_TRUE);
  }
  ComPtr<ISpatialReferenceTolerance> tolerance =
      made ? QueryAs<ISpatialReferenceTolerance>(made.get()) : nullptr;
  if (flags & 1) {
    if (!cursor.Read(a)) return E_FAIL;
    if (tolerance) tolerance->put_XYTolerance(a);
  }
  if (flags & 2) {
    if (!cursor.Read(a)) return E_FAIL;
    if (tolerance) tolerance->put_MTolerance(a);
  }
  if (flags & 4) {
    if (!cursor.Read(a)) return E_FAIL;
    if (tolerance) tolerance->put_ZTolerance(a);
  }
  if (reference) *reference = made.detach();
  return S_OK;
}

void CoordRefFromSpatialRef(ISpatialReference* reference, CoordRef& coordRef) {
  if (!reference) return;
  VARIANT_BOOL has = VARIANT_FALSE;
  if (SUCCEEDED(reference->HasXYPrecision(&has)) && has)
    reference->GetFalseOriginAndUnits(&coordRef.xOrigin, &coordRef.yOrigin, &coordRef.xyScale);
  has = VARIANT_FALSE;
  if (SUCCEEDED(reference->HasZPrecision(&has)) && has)
    reference->GetZFalseOriginAndUnits(&coordRef.zOrigin, &coordRef.zScale);
  has = VARIANT_FALSE;
  if (SUCCEEDED(reference->HasMPrecision(&has)) && has)
    reference->GetMFalseOriginAndUnits(&coordRef.mOrigin, &coordRef.mScale);
  VARIANT_BOOL high = VARIANT_FALSE;
  if (ComPtr<IControlPrecision2> precision = QueryAs<IControlPrecision2>(reference))
    precision->get_IsHighPrecision(&high);
  coordRef.highPrecision = high ? 1 : 0;
}

}  // namespace folderstore
