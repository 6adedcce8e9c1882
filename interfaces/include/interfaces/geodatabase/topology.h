// Topology objects of the outside topology library, as far as the system reads them.
#pragma once
#include <ids/geodatabase/topology.h>
#include <platform/unknown.h>

#include <cstdint>

// The kind of a topology rule; the topology library gives the values their meaning.
enum ovixTopologyRuleType : int32_t {};

// One rule of a topology.
OVIX_INTERFACE_TYPE ITopologyRule : IUnknown {
  OVIX_IID(IID_ITopologyRule);
  virtual HRESULT get_TopologyRuleType(ovixTopologyRuleType * type) = 0;
};
