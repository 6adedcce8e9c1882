// Small helpers shared by the attachment value objects: the texts of the transport types in their
// XML form.
#pragma once
#include <interfaces/geodatabase/attachments.h>
#include <platform/bstring.h>

namespace recordkit {

namespace attachments {

// The XML text of a transport type ("ovixTransportTypeEmbedded", "ovixTransportTypeUrl"); other
// values are written as their number.
BSTR ConvertTransportTypeToXMLString(ovixTransportType type);
// The transport type of an XML text or number; an empty or unknown text gives the embedded type.
ovixTransportType ConvertXMLStringToTransportType(BSTR text);

// Releases 0 to 3 cannot hold attachments; release 4 holds them.
inline constexpr int32_t kFirstRelease = 4;

}  // namespace attachments

}  // namespace recordkit
