// Hooks through which tests steer the platform: registry write denial, heap fault injection and
// the capture of debug output. Not for production code.
#pragma once
#include <platform/registry.h>

// Writes (create, set, delete) under this root and path prefix fail with ERROR_ACCESS_DENIED.
// The prefix is a whole key path ("CLSID\{...}" denies that key and the keys below it, not
// "CLSID\{...}2"); opening a key that exists is no write, and deleting what is not there still
// answers ERROR_FILE_NOT_FOUND.
PLATFORM_API void PlatformDenyRegistryWrites(HKEY root, LPCWSTR pathPrefix);
PLATFORM_API void PlatformClearRegistryDenials();
// Forgets the in-memory registry so that the next call reads OVIX_REGISTRY_DIR afresh.
PLATFORM_API void PlatformResetRegistry();

// The next `count` heap allocations succeed and the ones after fail, until reset with -1.
PLATFORM_API void PlatformFailHeapAllocationsAfter(LONG count);

// Receives every debug-output line (also when output is otherwise silent); null stops capturing.
using DebugOutputSink = void (*)(const wchar_t* text, void* context);
PLATFORM_API void PlatformCaptureDebugOutput(DebugOutputSink sink, void* context);
