// Debug output: silent unless the environment variable OVIX_DEBUG_OUTPUT is set (then written to
// standard error); tests capture it through platform/testing.h.
#pragma once
#include <platform/types.h>

PLATFORM_API void OutputDebugStringW(LPCWSTR text);
PLATFORM_API void OutputDebugStringA(LPCSTR text);
