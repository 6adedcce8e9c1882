// The release gates: two releases are compared by their rows in the release table.
#include <geostore/geomodel_util.h>
#include <interfaces/geodatabase/topology.h>

namespace geostore {

namespace {

enum class Gate { kAtOrAbove, kAtOrBelow };

bool Passes(Gate gate, LONG row, LONG reference) {
  return gate == Gate::kAtOrAbove ? row >= reference : row <= reference;
}

HRESULT CompareWorkspace(Gate gate, IWorkspace* workspace, LONG major, LONG minor, LONG bugfix,
                         VARIANT_BOOL* result) {
  if (!workspace || !result) return E_POINTER;
  *result = VARIANT_FALSE;
  const LONG reference = GeomodelUtil::FindRelease(major, minor, bugfix);
  if (reference < 0) return E_INVALIDARG;
  int row = -1;
  const HRESULT hr = GeomodelUtil::FindRelease(workspace, &row);
  if (FAILED(hr)) return hr;
  if (row < 0) return E_INVALIDARG;
  *result = Passes(gate, row, reference) ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

}  // namespace

HRESULT GeomodelUtil::IsAtOrAboveRelease(LONG major, LONG minor, LONG bugfix, LONG refMajor,
                                         LONG refMinor, LONG refBugfix, VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  *result = VARIANT_FALSE;
  const LONG row = FindRelease(major, minor, bugfix);
  const LONG reference = FindRelease(refMajor, refMinor, refBugfix);
  if (row < 0 || reference < 0) return E_INVALIDARG;
  *result = Passes(Gate::kAtOrAbove, row, reference) ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT GeomodelUtil::IsAtOrAboveRelease(IWorkspace* workspace, LONG major, LONG minor, LONG bugfix,
                                         VARIANT_BOOL* result) {
  return CompareWorkspace(Gate::kAtOrAbove, workspace, major, minor, bugfix, result);
}

HRESULT GeomodelUtil::IsAtOrBelowRelease(IWorkspace* workspace, LONG major, LONG minor, LONG bugfix,
                                         VARIANT_BOOL* result) {
  return CompareWorkspace(Gate::kAtOrBelow, workspace, major, minor, bugfix, result);
}

bool GeomodelUtil::RuleIsSupportedInRelease(IWorkspace* workspace, ITopologyRule* rule) {
  ovixTopologyRuleType type{};
  if (!rule || FAILED(rule->get_TopologyRuleType(&type))) return false;
  switch (static_cast<int32_t>(type)) {
    case 11:
    case 16:
    case 34:
    case 35:
    case 45:
    case 46: {
      VARIANT_BOOL supported = VARIANT_FALSE;
      return SUCCEEDED(IsAtOrAboveRelease(workspace, 2, 4, -1, &supported)) &&
             supported != VARIANT_FALSE;
    }
    default: return true;
  }
}

}  // namespace geostore
