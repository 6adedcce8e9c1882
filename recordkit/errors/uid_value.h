// Identifiers cross the error records interface as identifier objects.
#pragma once
#include <interfaces/objects/uid.h>
#include <platform/com_ptr.h>

namespace recordkit {

// A new identifier object holding `value`; null when none can be made (the failure is written to
// the debug output).
ComPtr<IUID> MakeUid(REFGUID value);
// The identifier an object holds; GUID_NULL for a null object or one that cannot tell.
GUID UidValue(IUID* uid);

}  // namespace recordkit
