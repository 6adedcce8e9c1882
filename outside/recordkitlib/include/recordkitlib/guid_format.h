// The text form of identifiers that GUID and global-ID fields accept.
#pragma once
#include <platform/api.h>
#include <platform/oleauto.h>

namespace recordkitlib {

namespace RecordkitUtil {

// True for the braced registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with hexadecimal
// digits of either case, and nothing before or after it.
OVIX_EXPORT bool ValidateGuidFormat(const wchar_t* text);

}  // namespace RecordkitUtil

}  // namespace recordkitlib
