// Export of the framework core's classes and functions.
#pragma once
#include <platform/api.h>

#define ZYQ_API OVIX_EXPORT
