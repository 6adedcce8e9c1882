// Byte-order reversal of arrays of values in place.
#pragma once
#include <platform/types.h>
#include <zyqcore/api.h>

ZYQ_API void SwapInt(int32_t* values, int count);
ZYQ_API void SwapFloat(float* values, int count);
ZYQ_API void SwapDouble(double* values, int count);
