// Export and calling conventions of the platform layer.
#pragma once

#define PLATFORM_API extern "C" __attribute__((visibility("default")))
#define OVIX_EXPORT __attribute__((visibility("default")))
// Interfaces are visible from every library so that their type information is shared.
#define OVIX_INTERFACE_TYPE struct __attribute__((visibility("default")))
