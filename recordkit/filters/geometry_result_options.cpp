#include "filters/geometry_result_options.h"

#include <interfaces/xml/xml_serialize_data.h>
#include <zyqcore/stream_io.h>
#include <zyqcore/xml_namespace.h>

#include "filters/filter_xml_texts.h"

namespace recordkit {

namespace {

constexpr USHORT cCurrentVersions = 1;

}  // namespace

// IPersist alone is not answered; IPersistStream is.
HRESULT GeometryResultOptions::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IGeometryResultOptions)
    return AnswerInterface(static_cast<IGeometryResultOptions*>(this), object);
  if (riid == IID_IXMLSerialize) return AnswerInterface(static_cast<IXMLSerialize*>(this), object);
  if (riid == IID_IPersistStream)
    return AnswerInterface(static_cast<IPersistStream*>(this), object);
  if (riid == IID_IXMLVersionSupport)
    return AnswerInterface(static_cast<IXMLVersionSupport*>(this), object);
  if (riid == IID_IDocumentVersionSupportGEN) {
    return AnswerInterface(static_cast<IDocumentVersionSupportGEN*>(this), object);
  }
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT GeometryResultOptions::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_GeometryResultOptions;
  return S_OK;
}

void GeometryResultOptions::SetInitialValues() {
  densifyGeometries_ = VARIANT_FALSE;
  maximumSegmentLength_ = -1.0;
  maximumDeviation_ = 0.0;
  generalizeGeometries_ = VARIANT_FALSE;
  maximumAllowableOffset_ = 0.0;
}

namespace {

template <class T>
HRESULT Get(const T& member, T* out) {
  if (!out) return E_POINTER;
  *out = member;
  return S_OK;
}

}  // namespace

HRESULT GeometryResultOptions::get_DensifyGeometries(VARIANT_BOOL* densify) {
  return Get(densifyGeometries_, densify);
}
HRESULT GeometryResultOptions::get_MaximumSegmentLength(DOUBLE* length) {
  return Get(maximumSegmentLength_, length);
}
HRESULT GeometryResultOptions::get_MaximumDeviation(DOUBLE* deviation) {
  return Get(maximumDeviation_, deviation);
}
HRESULT GeometryResultOptions::get_GeneralizeGeometries(VARIANT_BOOL* generalize) {
  return Get(generalizeGeometries_, generalize);
}
HRESULT GeometryResultOptions::get_MaximumAllowableOffset(DOUBLE* offset) {
  return Get(maximumAllowableOffset_, offset);
}

HRESULT GeometryResultOptions::put_DensifyGeometries(VARIANT_BOOL densify) {
  densifyGeometries_ = densify;
  return S_OK;
}
HRESULT GeometryResultOptions::put_MaximumSegmentLength(DOUBLE length) {
  maximumSegmentLength_ = length;
  return S_OK;
}
HRESULT GeometryResultOptions::put_MaximumDeviation(DOUBLE deviation) {
  maximumDeviation_ = deviation;
  return S_OK;
}
HRESULT GeometryResultOptions::put_GeneralizeGeometries(VARIANT_BOOL generalize) {
  generalizeGeometries_ = generalize;
  return S_OK;
}
HRESULT GeometryResultOptions::put_MaximumAllowableOffset(DOUBLE offset) {
  maximumAllowableOffset_ = offset;
  return S_OK;
}

HRESULT GeometryResultOptions::Serialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  using filter_xml::Name;
  data->put_TypeName(Name(L"GeometryResultOptions"));
  data->put_TypeNamespace(c_bstr_xml_ns_ovix);
  data->AddBoolean(Name(L"DensifyGeometries"), densifyGeometries_);
  data->AddDouble(Name(L"MaximumSegmentLength"), maximumSegmentLength_);
  data->AddDouble(Name(L"MaximumDeviation"), maximumDeviation_);
  data->AddBoolean(Name(L"GeneralizeGeometries"), generalizeGeometries_);
  data->AddDouble(Name(L"MaximumAllowableOffset"), maximumAllowableOffset_);
  return S_OK;
}

// Every value starts from its initial value; the elements found replace them, in the order they
// are written, and a failed read keeps the values read before it.
HRESULT GeometryResultOptions::Deserialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  using filter_xml::Name;
  SetInitialValues();
  struct Element {
    const wchar_t* name;
    VARIANT_BOOL* flag;
    DOUBLE* number;
  };
  const Element elements[] = {{L"DensifyGeometries", &densifyGeometries_, nullptr},
                              {L"MaximumSegmentLength", nullptr, &maximumSegmentLength_},
                              {L"MaximumDeviation", nullptr, &maximumDeviation_},
                              {L"GeneralizeGeometries", &generalizeGeometries_, nullptr},
                              {L"MaximumAllowableOffset", nullptr, &maximumAllowableOffset_}};
  for (const Element& element : elements) {
    LONG index = -1;
    if (data->Find(Name(element.name), &index) != S_OK) continue;
    HRESULT hr = element.flag ? data->GetBoolean(index, element.flag)
                              : data->GetDouble(index, element.number);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT GeometryResultOptions::GetClassID(CLSID* clsid) { return GetCLSID(clsid); }

// Nothing ever marks the object changed.
HRESULT GeometryResultOptions::IsDirty() { return dirty_ ? S_OK : S_FALSE; }

HRESULT GeometryResultOptions::GetSizeMax(ULARGE_INTEGER*) { return E_NOTIMPL; }

HRESULT GeometryResultOptions::Save(IStream* stream, BOOL clearDirty) {
  if (!stream) return E_POINTER;
  USHORT version = cCurrentVersions;
  HRESULT hr = ZyqStreamWrite(stream, &version, sizeof version);
  if (SUCCEEDED(hr)) hr = ZyqStreamWrite(stream, &densifyGeometries_, sizeof densifyGeometries_);
  if (SUCCEEDED(hr))
    hr = ZyqStreamWrite(stream, &maximumSegmentLength_, sizeof maximumSegmentLength_);
  if (SUCCEEDED(hr)) hr = ZyqStreamWrite(stream, &maximumDeviation_, sizeof maximumDeviation_);
  if (SUCCEEDED(hr))
    hr = ZyqStreamWrite(stream, &generalizeGeometries_, sizeof generalizeGeometries_);
  if (SUCCEEDED(hr))
    hr = ZyqStreamWrite(stream, &maximumAllowableOffset_, sizeof maximumAllowableOffset_);
  if (FAILED(hr)) return hr;
  if (clearDirty) dirty_ = false;
  return S_OK;
}

HRESULT GeometryResultOptions::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  USHORT version = 0;
  HRESULT hr = ZyqStreamRead(stream, &version, sizeof version);
  if (FAILED(hr)) return hr;
  if (version > cCurrentVersions) return E_FAIL;
  SetInitialValues();
  if (FAILED(hr = ZyqStreamRead(stream, &densifyGeometries_, sizeof densifyGeometries_)) ||
      FAILED(hr = ZyqStreamRead(stream, &maximumSegmentLength_, sizeof maximumSegmentLength_)) ||
      FAILED(hr = ZyqStreamRead(stream, &maximumDeviation_, sizeof maximumDeviation_)) ||
      FAILED(hr = ZyqStreamRead(stream, &generalizeGeometries_, sizeof generalizeGeometries_)) ||
      FAILED(hr =
                 ZyqStreamRead(stream, &maximumAllowableOffset_, sizeof maximumAllowableOffset_))) {
    return hr;
  }
  dirty_ = false;
  return S_OK;
}

HRESULT GeometryResultOptions::get_MinNamespaceSupported(BSTR* ns) {
  if (!ns) return E_POINTER;
  *ns = SysAllocString(c_xml_ns_ovix_93);
  return *ns ? S_OK : E_OUTOFMEMORY;
}

// Documents of the first three releases cannot hold the object.
HRESULT GeometryResultOptions::IsSupportedAtVersion(ovixTarvolaVersion release,
                                                    VARIANT_BOOL* supported) {
  if (!supported) return E_POINTER;
  *supported = static_cast<int32_t>(release) > 2 ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT GeometryResultOptions::ConvertToSupportedObject(ovixTarvolaVersion, VARIANT* substitute) {
  if (!substitute) return E_POINTER;
  return S_OK;
}

}  // namespace recordkit
