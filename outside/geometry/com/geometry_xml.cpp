// The XML form of geometries: the type name of the geometry's class, the geometry's persisted value
// (every vertex with its z, m and ID, parts and patch kinds, or an envelope's box) as base64 bytes,
// and its spatial reference as a nested object unless the serializer was told to leave spatial
// references out. A bag writes its members as nested objects after their count.
#include <string>

#include "geometry_bag.h"
#include "geometry_object.h"
#include <geometry/geometry_stream.h>
#include "xml_elements.h"

namespace ovix::geometry {
namespace {

constexpr const wchar_t* kSpatialReference = L"SpatialReference";
constexpr const wchar_t* kGeometryCount = L"GeometryCount";

void WriteReference(XmlElementWriter& out, ISpatialReference* reference) {
  if (reference && !out.Flag(c_bstr_xml_serialize_NoSpatialReference))
    out.Object(kSpatialReference, reference);
}

// The spatial reference of the element, nothing when the element is absent, and a null pointer
// for a nil element; an object that is no spatial reference is damage.
std::optional<ComPtr<ISpatialReference>> ReadReference(XmlElementReader& in) {
  std::optional<ComPtr<IUnknown>> object = in.Object(kSpatialReference, kSpatialReference);
  if (!object) return std::nullopt;
  if (!*object) return ComPtr<ISpatialReference>();
  ComPtr<ISpatialReference> reference = QueryAs<ISpatialReference>(object->get());
  if (!reference) ThrowMalformed();
  return reference;
}

std::wstring MemberName(LONG index) { return L"Geometry" + std::to_wstring(index); }

}  // namespace

HRESULT GeometryObject::Serialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  return Guarded(
      [&] {
        XmlElementWriter out(data);
        out.Type(GetClassNameW());
        out.Bytes(c_bstr_xml_element_Bytes, SerializeGeometry(value_));
        WriteReference(out, reference_.get());
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryObject::Deserialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  return Guarded(
      [&] {
        XmlElementReader in(data);
        std::optional<Geometry> value;
        if (std::optional<std::vector<uint8_t>> bytes = in.Bytes(c_bstr_xml_element_Bytes)) {
          value = DeserializeGeometry(bytes->data(), bytes->size());
          if (!Fits(*value)) ThrowMalformed();
        }
        std::optional<ComPtr<ISpatialReference>> reference = ReadReference(in);
        if (value) value_ = std::move(*value);
        if (reference) reference_ = *reference;
        Changed();
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryBag::Serialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  return Guarded(
      [&] {
        XmlElementWriter out(data);
        out.Type(GetClassNameW());
        out.Integer(kGeometryCount, static_cast<LONG>(members_.size()));
        for (size_t i = 0; i < members_.size(); ++i)
          out.Object(MemberName(static_cast<LONG>(i)).c_str(), members_[i].get());
        WriteReference(out, reference_.get());
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryBag::Deserialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  return Guarded(
      [&] {
        XmlElementReader in(data);
        std::optional<std::vector<ComPtr<IGeometry>>> members;
        if (std::optional<LONG> count = in.Integer(kGeometryCount)) {
          // Each member has an element of its own, so a count beyond the elements is damage.
          if (*count < 0 || *count > in.Count()) ThrowMalformed();
          members.emplace();
          members->reserve(static_cast<size_t>(*count));
          for (LONG i = 0; i < *count; ++i) {
            std::optional<ComPtr<IUnknown>> object = in.Object(MemberName(i).c_str(), L"Geometry");
            ComPtr<IGeometry> member =
                object ? QueryAs<IGeometry>(object->get()) : ComPtr<IGeometry>();
            if (!member) ThrowMalformed();
            members->push_back(member);
          }
        }
        std::optional<ComPtr<ISpatialReference>> reference = ReadReference(in);
        if (members) members_ = std::move(*members);
        if (reference) reference_ = *reference;
        return S_OK;
      },
      GeometryFailure);
}

}  // namespace ovix::geometry
