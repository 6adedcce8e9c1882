// Filter definitions carried by query filters. The filter subsystem gives IFilterDef its methods;
// here it names the element of filter-definition collections.
#pragma once
#include <ids/geodatabase/filters.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE IFilterDef : IUnknown { OVIX_IID(IID_IFilterDef); };
