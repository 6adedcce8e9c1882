// The XML form of spatial references: the coordinate system's text and registry number, the
// false origins and units of each coordinate that has precision, the tolerances and the
// high-precision flag. Each kind writes its own type name; the element is created again from the
// class identifier written beside it, so a reader asking for "SpatialReference" gets any of them.
#include <cmath>

#include "spatial_reference_object.h"
#include "xml_elements.h"

namespace ovix::geometry {
namespace {

const wchar_t* TypeNameOf(CoordSysKind kind) {
  switch (kind) {
    case CoordSysKind::Geographic: return L"GeographicCoordinateSystem";
    case CoordSysKind::Projected: return L"ProjectedCoordinateSystem";
    case CoordSysKind::Unknown: break;
  }
  return L"UnknownCoordinateSystem";
}

void WriteAxis(XmlElementWriter& out, const AxisPrecision& axis, const wchar_t* origin,
               const wchar_t* units) {
  if (!axis.set) return;
  out.Double(origin, axis.origin);
  out.Double(units, axis.units);
}

double Finite(double value) {
  if (!std::isfinite(value)) ThrowMalformed();
  return value;
}

double Positive(double value) {
  if (!(value > 0) || !std::isfinite(value)) ThrowMalformed();
  return value;
}

// The precision of one coordinate: elements that are absent keep the current values, and a
// coordinate without precision yet needs its units to get one. Nothing when neither is present.
std::optional<AxisPrecision> ReadAxis(XmlElementReader& in, const AxisPrecision& current,
                                      const wchar_t* originName, const wchar_t* unitsName) {
  std::optional<double> origin = in.Double(originName);
  std::optional<double> units = in.Double(unitsName);
  if (!origin && !units) return std::nullopt;
  if (!units && !current.set) ThrowMalformed();
  return AxisPrecision{true, origin ? Finite(*origin) : current.origin,
                       units ? Positive(*units) : current.units};
}

}  // namespace

HRESULT SpatialReferenceObject::Serialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  return Guarded(
      [&] {
        XmlElementWriter out(data);
        const SpatialReference& v = value_;
        out.Type(TypeNameOf(v.kind()));
        out.Text(L"WKT", WidenLatin1(v.text()));
        if (v.factoryCode() != 0) out.Integer(L"WKID", v.factoryCode());
        if (v.xy().set) {
          out.Double(L"XOrigin", v.xy().origin);
          out.Double(L"YOrigin", v.falseY());
          out.Double(L"XYScale", v.xy().units);
        }
        WriteAxis(out, v.z(), L"ZOrigin", L"ZScale");
        WriteAxis(out, v.m(), L"MOrigin", L"MScale");
        // A tolerance is written only once it has a valid value.
        if (v.xyTolerance() > 0) out.Double(L"XYTolerance", v.xyTolerance());
        if (v.zTolerance() > 0) out.Double(L"ZTolerance", v.zTolerance());
        if (v.mTolerance() > 0) out.Double(L"MTolerance", v.mTolerance());
        out.Boolean(L"HighPrecision", v.highPrecision());
        return S_OK;
      },
      GeometryFailure);
}

HRESULT SpatialReferenceObject::Deserialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  return Guarded(
      [&] {
        XmlElementReader in(data);
        // Everything is read into a copy, so that a damaged element leaves the object as it was.
        SpatialReference v = value_;
        std::optional<std::wstring> wkt = in.Text(L"WKT");
        std::optional<LONG> code = in.Integer(L"WKID");
        if (wkt) {
          std::string text = NarrowLatin1(*wkt);
          v.setCoordinateSystem(text, code.value_or(0));
          // Text that names no coordinate system is damaged, not an unknown system.
          if (!text.empty() && v.kind() == CoordSysKind::Unknown) ThrowMalformed();
        } else if (code && v.kind() != CoordSysKind::Unknown) {
          const std::string current = v.text();
          v.setCoordinateSystem(current, *code);
        }
        if (std::optional<bool> high = in.Boolean(L"HighPrecision")) v.setHighPrecision(*high);

        std::optional<double> falseY = in.Double(L"YOrigin");
        std::optional<AxisPrecision> xy = ReadAxis(in, v.xy(), L"XOrigin", L"XYScale");
        if (falseY && !xy) {
          if (!v.xy().set) ThrowMalformed();
          xy = v.xy();
        }
        if (xy)
          v.setFalseOriginAndUnits(xy->origin, falseY ? Finite(*falseY) : v.falseY(), xy->units);
        if (std::optional<AxisPrecision> z = ReadAxis(in, v.z(), L"ZOrigin", L"ZScale"))
          v.setZFalseOriginAndUnits(z->origin, z->units);
        if (std::optional<AxisPrecision> m = ReadAxis(in, v.m(), L"MOrigin", L"MScale"))
          v.setMFalseOriginAndUnits(m->origin, m->units);

        if (std::optional<double> t = in.Double(L"XYTolerance")) v.setXYTolerance(Positive(*t));
        if (std::optional<double> t = in.Double(L"ZTolerance")) v.setZTolerance(Positive(*t));
        if (std::optional<double> t = in.Double(L"MTolerance")) v.setMTolerance(Positive(*t));

        value_ = std::move(v);
        dirty_ = true;
        return S_OK;
      },
      GeometryFailure);
}

}  // namespace ovix::geometry
