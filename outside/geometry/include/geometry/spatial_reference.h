// Spatial references: an unknown, geographic or projected coordinate system (read from and
// written as projection-file text through PROJ) with its XY, Z and M precision (false origin and
// units per coordinate, which fix a domain and a resolution), tolerances and high-precision flag.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <geometry/geometry.h>

namespace ovix::geometry {

enum class CoordSysKind : int32_t { Unknown = 0, Geographic = 1, Projected = 2 };

// False origin and units of one coordinate: a stored value is origin + integer / units.
struct AxisPrecision {
  bool set = false;
  double origin = 0;
  double units = 0;
};

class SpatialReference {
 public:
  // An unknown coordinate system without precision.
  SpatialReference();
  // Reads projection-file text (or any text PROJ reads). Text that names no geographic or
  // projected system gives an unknown coordinate system.
  static SpatialReference FromText(const std::string& text);
  // A system from the registry of numbered definitions; throws InvalidArgument for an unknown
  // code or one of the wrong kind.
  static SpatialReference FromCode(int32_t code, CoordSysKind expected);

  // Replaces the coordinate system by the one the text reads as, keeping the precision and
  // tolerances; a non-zero code names a geographic or projected system's registry number.
  void setCoordinateSystem(const std::string& text, int32_t code);

  CoordSysKind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  int32_t factoryCode() const { return code_; }
  // The projection-file text (empty for an unknown system).
  const std::string& text() const { return text_; }
  // Metres (projected, unknown: 1) or radians (geographic) per coordinate unit.
  double unitFactor() const { return unitFactor_; }

  // Precision. Units must be positive and finite.
  const AxisPrecision& xy() const { return xy_; }
  const AxisPrecision& z() const { return z_; }
  const AxisPrecision& m() const { return m_; }
  void setFalseOriginAndUnits(double x, double y, double units);
  double falseY() const { return falseY_; }
  void setZFalseOriginAndUnits(double origin, double units);
  void setMFalseOriginAndUnits(double origin, double units);

  // The domain a precision covers: [origin, origin + span / units], where the span is the count
  // of integer steps (2^53 - 2 when high precision, 2^31 - 2 otherwise).
  Box domain() const;
  Range zDomain() const;
  Range mDomain() const;
  // Fits the precision to a domain: origin at the minimum, units so that the larger side fits.
  void setDomain(double xmin, double xmax, double ymin, double ymax);
  void setZDomain(double min, double max);
  void setMDomain(double min, double max);
  double span() const;

  bool highPrecision() const { return highPrecision_; }
  void setHighPrecision(bool on) { highPrecision_ = on; }

  // Resolutions (1 / units). Setting one keeps the false origin (or sets it from the horizon
  // when there was no precision yet).
  double xyResolution() const;
  double zResolution() const;
  double mResolution() const;
  void setXYResolution(double resolution);
  void setZResolution(double resolution);
  void setMResolution(double resolution);
  // The default resolutions: a tenth of the default tolerance, widened when low precision could
  // not cover the horizon with it.
  void setDefaultXYResolution();
  void setDefaultZResolution();
  void setDefaultMResolution();
  // The XY false origin at the minimum of the system's horizon (the box that its coordinates can
  // take: -400..400 degrees for a geographic system, +/-1e8 metres in its units otherwise).
  void constructFromHorizon();
  Box horizon() const;

  // Tolerances. A tolerance is valid when it is at least the resolution.
  double xyTolerance() const { return xyTolerance_; }
  double zTolerance() const { return zTolerance_; }
  double mTolerance() const { return mTolerance_; }
  void setXYTolerance(double t);
  void setZTolerance(double t);
  void setMTolerance(double t);
  // 0.001 metre (or its angle at the equator for a geographic system); 0.001 for Z and M.
  void setDefaultXYTolerance();
  void setDefaultZTolerance();
  void setDefaultMTolerance();
  double defaultXYTolerance() const;
  bool xyToleranceValid() const;

  // The same coordinate system (kind and definition); precision is not compared.
  bool isEqual(const SpatialReference& other) const;
  // The same false origins, units and high-precision flag.
  bool isPrecisionEqual(const SpatialReference& other) const;

  // Rounds every coordinate that has precision onto its grid.
  void snap(Geometry& g) const;

  // A versioned binary form; reading checks every length.
  std::vector<uint8_t> save() const;
  static SpatialReference Load(const uint8_t* data, size_t size, size_t* consumed = nullptr);

 private:
  void adopt(const std::string& text);

  CoordSysKind kind_ = CoordSysKind::Unknown;
  std::string name_ = "Unknown";
  std::string text_;
  int32_t code_ = 0;
  double unitFactor_ = 1;
  AxisPrecision xy_;
  double falseY_ = 0;
  AxisPrecision z_;
  AxisPrecision m_;
  bool highPrecision_ = true;
  double xyTolerance_ = 0;
  double zTolerance_ = 0;
  double mTolerance_ = 0;
};

// Projects a geometry between two coordinate systems in place. Projecting between equal
// systems changes nothing; either system being unknown throws ProjectionFailed, as does a
// coordinate that the operation cannot transform.
void Project(Geometry& g, const SpatialReference& from, const SpatialReference& to);

// A transformation between the geographic coordinate systems of two datums, from the registry of
// numbered definitions. Forward it takes coordinates of its first system into its second.
class GeoTransformation {
 public:
  GeoTransformation() = default;
  // Throws InvalidArgument for a code that names no usable transformation between two geographic
  // systems (one whose grids are not installed included).
  static GeoTransformation FromCode(int32_t code);

  int32_t code() const { return code_; }
  const std::string& name() const { return name_; }
  // The definition of the operation, as PROJ reads it back.
  const std::string& text() const { return text_; }
  const SpatialReference& from() const { return from_; }
  const SpatialReference& to() const { return to_; }

 private:
  int32_t code_ = 0;
  std::string name_;
  std::string text_;
  SpatialReference from_;
  SpatialReference to_;
};

// Projects a geometry in place through a geographic transformation: from its system into the
// transformation's system on the source side, across the datums by the transformation (forward,
// or in reverse from its second system into its first), and on into the target system. Throws as
// Project does.
void Project(Geometry& g, const SpatialReference& from, const SpatialReference& to,
             const GeoTransformation& transformation, bool reverse);

}  // namespace ovix::geometry
