// The element and type names of the filters' XML form, and the texts of the search order and
// spatial relation values in it.
#pragma once
#include <interfaces/geodatabase/query_filters.h>
#include <platform/oleauto.h>

namespace recordkit {

namespace filter_xml {

// Each name is a BSTR made once and kept for the life of the library; callers must not free it.
BSTR Name(const wchar_t* text);

// The XML text of a value; values outside the enumeration are written as their number.
BSTR ConvertSearchOrderToXMLString(ovixSearchOrder order);
BSTR ConvertSpatialRelEnumToXMLString(ovixSpatialRelEnum relation);
// The value of an XML text; an empty or unknown text gives 0, a number gives that number.
ovixSearchOrder ConvertXMLStringToSearchOrder(BSTR text);
ovixSpatialRelEnum ConvertXMLStringToSpatialRelEnum(BSTR text);

}  // namespace filter_xml

}  // namespace recordkit
