#include "fields/geometry_def.h"

#include <ids/geodatabase/workspaces.h>
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/xml/xml_serialize_data.h>
#include <recordkitlib/recordkit_util.h>
#include <zyqcore/stream_io.h>
#include <zyqcore/xml_namespace.h>

#include <cwchar>
#include <iterator>
#include <new>
#include <stdexcept>

#include <platform/guarded.h>

#include "fields/schema_support.h"

namespace recordkit {

namespace {

constexpr USHORT kCurrentVersion = 1;
// Grid levels beyond these three are not part of the XML form.
constexpr const wchar_t* kGridElements[] = {L"GridSize0", L"GridSize1", L"GridSize2"};

struct GeometryTypeText {
  ovixGeometryType type;
  const wchar_t* text;
};
constexpr GeometryTypeText kGeometryTypeTexts[] = {
    {ovixGeometryPoint, L"ovixGeometryPoint"},
    {ovixGeometryMultipoint, L"ovixGeometryMultipoint"},
    {ovixGeometryPolyline, L"ovixGeometryPolyline"},
    {ovixGeometryPolygon, L"ovixGeometryPolygon"},
    {ovixGeometryMultiPatch, L"ovixGeometryMultiPatch"}};

const wchar_t* TextOfType(ovixGeometryType type) {
  for (const auto& entry : kGeometryTypeTexts) {
    if (entry.type == type) return entry.text;
  }
  return nullptr;
}

}  // namespace

GeometryDef::GeometryDef(IUnknown* outer) : framework::Unknown(outer) {}

HRESULT GeometryDef::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IGeometryDef || riid == IID_IGeometryDefEdit) {
    return AnswerInterface(static_cast<IGeometryDefEdit*>(this), object);
  }
  if (riid == IID_IGeometryDefImpl)
    return AnswerInterface(static_cast<IGeometryDefImpl*>(this), object);
  if (riid == IID_IClone) return AnswerInterface(static_cast<IClone*>(this), object);
  if (riid == IID_IPersistStream || riid == IID_IPersist)
    return AnswerInterface(static_cast<IPersistStream*>(this), object);
  if (riid == IID_IXMLSerialize) return AnswerInterface(static_cast<IXMLSerialize*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT GeometryDef::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_GeometryDef;
  return S_OK;
}

HRESULT GeometryDef::get_AvgNumPoints(LONG* count) {
  if (!count) return E_POINTER;
  *count = avgNumPoints_;
  return S_OK;
}

HRESULT GeometryDef::get_GeometryType(ovixGeometryType* type) {
  if (!type) return E_POINTER;
  *type = geometryType_;
  return S_OK;
}

HRESULT GeometryDef::get_GridSize(LONG index, DOUBLE* size) {
  if (index < 0 || index >= static_cast<LONG>(gridSizes_.size())) return E_INVALIDARG;
  if (!size) return E_POINTER;
  *size = gridSizes_[static_cast<size_t>(index)];
  return S_OK;
}

HRESULT GeometryDef::get_GridCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = static_cast<LONG>(gridSizes_.size());
  return S_OK;
}

HRESULT GeometryDef::get_SpatialReference(ISpatialReference** reference) {
  if (!reference) return E_POINTER;
  if (!spatialReference_)
    return recordkitlib::RecordkitUtil::ChainError(GDB_E_NO_SPATIAL_REFERENCE,
                                                   IID_IFeatureWorkspace);
  return spatialReference_.CopyTo(reference);
}

HRESULT GeometryDef::get_HasZ(VARIANT_BOOL* hasZ) {
  if (!hasZ) return E_POINTER;
  *hasZ = hasZ_;
  return S_OK;
}

HRESULT GeometryDef::get_HasM(VARIANT_BOOL* hasM) {
  if (!hasM) return E_POINTER;
  *hasM = hasM_;
  return S_OK;
}

HRESULT GeometryDef::put_AvgNumPoints(LONG count) {
  avgNumPoints_ = count > 0 ? count : 0;
  dirty_ = true;
  return S_OK;
}

HRESULT GeometryDef::put_GeometryType(ovixGeometryType type) {
  // Only the kinds the XML form can name (and "none" of a new definition) are taken, so that every
  // definition reads back as it was written.
  if (type != ovixGeometryNull && !TextOfType(type)) return E_INVALIDARG;
  geometryType_ = type;
  dirty_ = true;
  return S_OK;
}

HRESULT GeometryDef::put_GridSize(LONG index, DOUBLE size) {
  if (index < 0 || index >= static_cast<LONG>(gridSizes_.size())) return E_INVALIDARG;
  gridSizes_[static_cast<size_t>(index)] = size;
  dirty_ = true;
  return S_OK;
}

HRESULT GeometryDef::put_GridCount(LONG count) {
  gridSizes_.clear();
  if (count > 0) {
    try {
      gridSizes_.assign(static_cast<size_t>(count), 0.0);
    } catch (const std::bad_alloc&) {
      gridSizes_.clear();
      return E_OUTOFMEMORY;
    } catch (const std::length_error&) {
      gridSizes_.clear();
      return E_OUTOFMEMORY;
    }
  }
  dirty_ = true;
  return S_OK;
}

HRESULT GeometryDef::putref_SpatialReference(ISpatialReference* reference) {
  spatialReference_ = ComPtr<ISpatialReference>(reference);
  dirty_ = true;
  return S_OK;
}

HRESULT GeometryDef::put_HasZ(VARIANT_BOOL hasZ) {
  hasZ_ = hasZ;
  dirty_ = true;
  return S_OK;
}

HRESULT GeometryDef::put_HasM(VARIANT_BOOL hasM) {
  hasM_ = hasM;
  dirty_ = true;
  return S_OK;
}

HRESULT GeometryDef::get_HasGrids(VARIANT_BOOL* hasGrids) {
  if (!hasGrids) return E_POINTER;
  *hasGrids = hasGrids_;
  return S_OK;
}

HRESULT GeometryDef::put_HasGrids(VARIANT_BOOL hasGrids) {
  hasGrids_ = hasGrids;
  return S_OK;
}

HRESULT GeometryDef::CopyGeometryDef(IGeometryDef* source, IGeometryDef* target,
                                     VARIANT_BOOL hasGrids) {
  if (!source || !target) return E_POINTER;
  ComPtr<IGeometryDefEdit> edit;
  if (FAILED(target->QueryInterface(IID_IGeometryDefEdit, edit.put_void())) || !edit) return E_FAIL;
  LONG number = 0;
  source->get_AvgNumPoints(&number);
  if (number != 0) edit->put_AvgNumPoints(number);
  VARIANT_BOOL flag = VARIANT_FALSE;
  source->get_HasZ(&flag);
  edit->put_HasZ(flag);
  flag = VARIANT_FALSE;
  source->get_HasM(&flag);
  edit->put_HasM(flag);
  ovixGeometryType type = ovixGeometryNull;
  source->get_GeometryType(&type);
  edit->put_GeometryType(type);
  LONG count = 0;
  source->get_GridCount(&count);
  if (count != 0) {
    edit->put_GridCount(count);
    for (LONG level = 0; level < count; ++level) {
      double size = 0;
      source->get_GridSize(level, &size);
      edit->put_GridSize(level, size);
    }
  }
  ComPtr<IGeometryDefImpl> impl;
  if (SUCCEEDED(target->QueryInterface(IID_IGeometryDefImpl, impl.put_void())) && impl)
    impl->put_HasGrids(hasGrids);
  ComPtr<ISpatialReference> reference;
  source->get_SpatialReference(reference.put());
  edit->putref_SpatialReference(reference.get());
  return S_OK;
}

HRESULT GeometryDef::IsEqualGeometryDef(IGeometryDef* a, IGeometryDef* b, VARIANT_BOOL* equal) {
  if (!equal) return E_POINTER;
  *equal = VARIANT_FALSE;
  if (!a || !b) return S_FALSE;
  LONG na = 0, nb = 0;
  a->get_AvgNumPoints(&na);
  b->get_AvgNumPoints(&nb);
  if (na != nb) return S_FALSE;
  VARIANT_BOOL fa = VARIANT_FALSE, fb = VARIANT_FALSE;
  a->get_HasZ(&fa);
  b->get_HasZ(&fb);
  if (fa != fb) return S_FALSE;
  a->get_HasM(&fa);
  b->get_HasM(&fb);
  if (fa != fb) return S_FALSE;
  ovixGeometryType ta = ovixGeometryNull, tb = ovixGeometryNull;
  a->get_GeometryType(&ta);
  b->get_GeometryType(&tb);
  if (ta != tb) return S_FALSE;
  a->get_GridCount(&na);
  b->get_GridCount(&nb);
  if (na != nb) return S_FALSE;
  for (LONG level = 0; level < na; ++level) {
    double sa = 0, sb = 0;
    a->get_GridSize(level, &sa);
    b->get_GridSize(level, &sb);
    if (sa != sb) return S_FALSE;
  }
  ComPtr<ISpatialReference> ra, rb;
  a->get_SpatialReference(ra.put());
  b->get_SpatialReference(rb.put());
  if (!ra && !rb) {
    *equal = VARIANT_TRUE;
    return S_OK;
  }
  if (!ra || !rb) return S_FALSE;
  ComPtr<IClone> ca, cb;
  ra->QueryInterface(IID_IClone, ca.put_void());
  rb->QueryInterface(IID_IClone, cb.put_void());
  if (!ca || !cb) {
    *equal = schema::AsVariantBool(ra.get() == rb.get());
    return *equal ? S_OK : S_FALSE;
  }
  return ca->IsEqual(cb.get(), equal);
}

HRESULT GeometryDef::Clone(IClone** clone) {
  return schema::CloneNew<GeometryDef>(
      clone, [this](GeometryDef* copy) { return CopyGeometryDef(this, copy, hasGrids_); });
}

HRESULT GeometryDef::Assign(IClone* source) {
  if (!source) return E_POINTER;
  if (!schema::HasClassId(source, CLSID_GeometryDef)) return E_FAIL;
  ComPtr<IGeometryDef> definition;
  if (FAILED(source->QueryInterface(IID_IGeometryDef, definition.put_void())) || !definition)
    return E_FAIL;
  dirty_ = true;
  return CopyGeometryDef(definition.get(), this, hasGrids_);
}

HRESULT GeometryDef::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  if (!equal) return E_POINTER;
  *equal = VARIANT_FALSE;
  if (!schema::HasClassId(other, CLSID_GeometryDef)) return S_FALSE;
  ComPtr<IGeometryDef> definition;
  if (FAILED(other->QueryInterface(IID_IGeometryDef, definition.put_void())) || !definition)
    return S_FALSE;
  return IsEqualGeometryDef(this, definition.get(), equal);
}

HRESULT GeometryDef::IsIdentical(IClone* other, VARIANT_BOOL* identical) {
  return schema::AnswerIdentical(this, other, identical);
}

HRESULT GeometryDef::GetClassID(CLSID* clsid) { return GetCLSID(clsid); }

HRESULT GeometryDef::IsDirty() { return dirty_ ? S_OK : S_FALSE; }

HRESULT GeometryDef::GetSizeMax(ULARGE_INTEGER*) { return E_NOTIMPL; }

HRESULT GeometryDef::Save(IStream* stream, BOOL clearDirty) {
  if (!stream) return E_POINTER;
  USHORT version = kCurrentVersion;
  LONG count = static_cast<LONG>(gridSizes_.size());
  LONG type = geometryType_;
  bool ok = SUCCEEDED(ZyqStreamWrite(stream, &version, sizeof version)) &&
            SUCCEEDED(ZyqStreamWrite(stream, &avgNumPoints_, sizeof avgNumPoints_)) &&
            SUCCEEDED(ZyqStreamWrite(stream, &count, sizeof count));
  for (double size : gridSizes_) ok = ok && SUCCEEDED(ZyqStreamWrite(stream, &size, sizeof size));
  ok = ok && SUCCEEDED(ZyqStreamWrite(stream, &type, sizeof type)) &&
       SUCCEEDED(SaveObject(spatialReference_.get(), stream, clearDirty)) &&
       SUCCEEDED(ZyqStreamWrite(stream, &hasZ_, sizeof hasZ_)) &&
       SUCCEEDED(ZyqStreamWrite(stream, &hasM_, sizeof hasM_));
  if (!ok) return E_FAIL;
  if (clearDirty) dirty_ = false;
  return S_OK;
}

HRESULT GeometryDef::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  return Guarded([&] {
    USHORT version = 0;
    if (FAILED(ZyqStreamRead(stream, &version, sizeof version)) || version > kCurrentVersion)
      return E_FAIL;
    HRESULT hr = LoadContent(stream);
    if (SUCCEEDED(hr)) dirty_ = false;
    return hr;
  });
}

HRESULT GeometryDef::LoadContent(IStream* stream) {
  LONG avgNumPoints = 0, count = 0;
  if (FAILED(ZyqStreamRead(stream, &avgNumPoints, sizeof avgNumPoints)) ||
      FAILED(ZyqStreamRead(stream, &count, sizeof count))) {
    return E_FAIL;
  }
  avgNumPoints_ = avgNumPoints;
  // The grid count is trusted only when the stream still holds that many sizes.
  if (count > 0 && FAILED(schema::CheckStreamCount(stream, count, sizeof(double)))) return E_FAIL;
  HRESULT hr = put_GridCount(count);
  if (FAILED(hr)) return hr;
  for (double& size : gridSizes_) {
    if (FAILED(ZyqStreamRead(stream, &size, sizeof size))) return E_FAIL;
  }
  LONG type = 0;
  if (FAILED(ZyqStreamRead(stream, &type, sizeof type))) return E_FAIL;
  // A kind the XML form cannot name would not read back: the stream is damaged.
  if (type != ovixGeometryNull && !TextOfType(static_cast<ovixGeometryType>(type))) return E_FAIL;
  geometryType_ = static_cast<ovixGeometryType>(type);
  ComPtr<ISpatialReference> reference;
  if (FAILED(LoadObject(reference.put(), IID_ISpatialReference, stream))) return E_FAIL;
  spatialReference_ = reference;
  if (FAILED(ZyqStreamRead(stream, &hasZ_, sizeof hasZ_)) ||
      FAILED(ZyqStreamRead(stream, &hasM_, sizeof hasM_))) {
    return E_FAIL;
  }
  return S_OK;
}

HRESULT GeometryDef::Serialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  return Guarded([&] {
    HRESULT hr = data->put_TypeName(BString(L"GeometryDef"));
    if (SUCCEEDED(hr)) hr = data->put_TypeNamespace(c_bstr_xml_ns_ovix);
    if (SUCCEEDED(hr)) hr = data->AddInteger(BString(L"AvgNumPoints"), avgNumPoints_);
    // A definition without a geometry type writes no type, so that it reads back without one.
    if (SUCCEEDED(hr) && TextOfType(geometryType_)) {
      hr = data->AddString(BString(L"GeometryType"), BString(TextOfType(geometryType_)));
    }
    if (SUCCEEDED(hr)) hr = data->AddBoolean(BString(L"HasM"), hasM_);
    if (SUCCEEDED(hr)) hr = data->AddBoolean(BString(L"HasZ"), hasZ_);
    if (SUCCEEDED(hr) && spatialReference_)
      hr = data->AddObject(BString(L"SpatialReference"), spatialReference_.get());
    for (size_t level = 0;
         SUCCEEDED(hr) && level < gridSizes_.size() && level < std::size(kGridElements); ++level) {
      hr = data->AddDouble(BString(kGridElements[level]), gridSizes_[level]);
    }
    return hr;
  });
}

HRESULT GeometryDef::Deserialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  return Guarded([&] {
    LONG index = -1;
    auto found = [&](const wchar_t* element) {
      return data->Find(BString(element), &index) == S_OK;
    };
    HRESULT hr = S_OK;
    if (found(L"AvgNumPoints")) {
      LONG count = 0;
      if (FAILED(hr = data->GetInteger(index, &count)) || FAILED(hr = put_AvgNumPoints(count)))
        return hr;
    }
    if (found(L"GeometryType")) {
      BString text;
      if (FAILED(hr = data->GetString(index, &text))) return hr;
      const GeometryTypeText* match = nullptr;
      for (const auto& entry : kGeometryTypeTexts) {
        if (text.get() && std::wcscmp(text.get(), entry.text) == 0) match = &entry;
      }
      if (!match) return GDB_E_UNKNOWN_ENUMERATION_TEXT;
      if (FAILED(hr = put_GeometryType(match->type))) return hr;
    }
    for (auto [element, put] :
         {std::pair{L"HasM", &GeometryDef::put_HasM}, std::pair{L"HasZ", &GeometryDef::put_HasZ}}) {
      if (found(element)) {
        VARIANT_BOOL flag = VARIANT_FALSE;
        if (FAILED(hr = data->GetBoolean(index, &flag)) || FAILED(hr = (this->*put)(flag)))
          return hr;
      }
    }
    if (found(L"SpatialReference")) {
      ComPtr<IUnknown> object;
      if (FAILED(hr = data->GetObject(index, c_bstr_xml_ns_ovix, BString(L"SpatialReference"),
                                      object.put())))
        return hr;
      ComPtr<ISpatialReference> reference;
      if (object) object->QueryInterface(IID_ISpatialReference, reference.put_void());
      if (FAILED(hr = putref_SpatialReference(reference.get()))) return hr;
    }
    double sizes[std::size(kGridElements)] = {};
    LONG levels = 0;
    for (const wchar_t* element : kGridElements) {
      if (!found(element)) break;
      if (FAILED(hr = data->GetDouble(index, &sizes[levels]))) return hr;
      ++levels;
    }
    if (levels == 0) return S_OK;
    if (FAILED(hr = put_GridCount(levels))) return hr;
    for (LONG level = 0; level < levels; ++level) {
      if (FAILED(hr = put_GridSize(level, sizes[level]))) return hr;
    }
    return S_OK;
  });
}

}  // namespace recordkit
