// What features use of the display library: a display with its current symbol that draws points,
// polylines and whole geometries, the symbols, and the invalid area, the part of a display that
// must be redrawn after features changed.
#pragma once
#include <ids/display.h>
#include <interfaces/geometry/geometry.h>
#include <platform/oleauto.h>

// The phases of one drawing of a map: the geometry, then the annotation, then the selection.
enum ovixDrawPhase : int32_t {
  ovixDPGeography = 1,
  ovixDPAnnotation = 2,
  ovixDPSelection = 4,
};

// How a feature draws: the normal style is its geometry with the given symbol.
enum ovixDrawStyle : int32_t {
  ovixDSNormal = 1,
};

// A symbol; its kind is told by the interfaces it answers.
OVIX_INTERFACE_TYPE ISymbol : IUnknown { OVIX_IID(IID_ISymbol); };

// A symbol that draws a mark at a point.
OVIX_INTERFACE_TYPE IMarkerSymbol : IUnknown { OVIX_IID(IID_IMarkerSymbol); };

OVIX_INTERFACE_TYPE IDisplay : IUnknown {
  OVIX_IID(IID_IDisplay);
  // The symbol the drawing calls below use.
  virtual HRESULT SetSymbol(ISymbol * symbol) = 0;
  virtual HRESULT DrawPoint(IGeometry * point) = 0;
  virtual HRESULT DrawPolyline(IGeometry * polyline) = 0;
};

// A display's drawing of a geometry of any type with its current symbol.
OVIX_INTERFACE_TYPE IDraw : IUnknown {
  OVIX_IID(IID_IDraw);
  virtual HRESULT Draw(IGeometry * geometry) = 0;
};

// The part of a display to redraw: the geometries added to it.
OVIX_INTERFACE_TYPE IInvalidArea : IUnknown {
  OVIX_IID(IID_IInvalidArea);
  virtual HRESULT Add(IGeometry * geometry) = 0;
};
