// A feature's drawing of itself on a display and its feature class's invalid area.
#pragma once
#include <ids/geodatabase/feature_draw.h>
#include <interfaces/display/display.h>

// The feature's side.
OVIX_INTERFACE_TYPE IFeatureDraw : IUnknown {
  OVIX_IID(IID_IFeatureDraw);
  // Draws the geometry given, or the feature's shape when none is, with the symbol; an uninstalled
  // symbol is first made the display's current symbol.
  virtual HRESULT Draw(ovixDrawPhase phase, IDisplay * display, ISymbol * symbol,
                       VARIANT_BOOL symbolInstalled, IGeometry * geometry, ovixDrawStyle style) = 0;
  // Hands the invalid area to the feature class and adds the feature's shape to it; null clears it.
  virtual HRESULT putref_InvalidArea(IInvalidArea * area) = 0;
  // The feature class's invalid area; null when it has none.
  virtual HRESULT get_InvalidArea(IInvalidArea * *area) = 0;
};

// The feature class's side: at most one invalid area kept for its features.
OVIX_INTERFACE_TYPE IFeatureClassDrawImpl : IUnknown {
  OVIX_IID(IID_IFeatureClassDrawImpl);
  // Keeps the area (one counted reference; the old one is released).
  virtual HRESULT putref_InvalidArea(IInvalidArea * area) = 0;
  // The kept area with a reference; E_FAIL with null when none is kept.
  virtual HRESULT get_InvalidArea(IInvalidArea * *area) = 0;
};
