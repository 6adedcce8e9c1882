// Heaps over malloc, with a fault-injection hook for tests (platform/testing.h).
#pragma once
#include <platform/types.h>

inline constexpr DWORD HEAP_ZERO_MEMORY = 0x00000008;

PLATFORM_API HANDLE GetProcessHeap();
PLATFORM_API HANDLE HeapCreate(DWORD options, size_t initialBytes, size_t maximumBytes);
PLATFORM_API BOOL HeapDestroy(HANDLE heap);
PLATFORM_API void* HeapAlloc(HANDLE heap, DWORD flags, size_t bytes);
PLATFORM_API void* HeapReAlloc(HANDLE heap, DWORD flags, void* block, size_t bytes);
PLATFORM_API BOOL HeapFree(HANDLE heap, DWORD flags, void* block);
PLATFORM_API size_t HeapSize(HANDLE heap, DWORD flags, const void* block);
