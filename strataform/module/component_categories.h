// The eleven component categories that the geodatabase's classes are filed under, locale 0x409,
// which the library registers.
#pragma once
#include <platform/comcat.h>

namespace strataform {

inline constexpr ULONG kComponentCategoryCount = 11;
extern CATEGORYINFO __g_ComponentCategories[kComponentCategoryCount];

}  // namespace strataform
