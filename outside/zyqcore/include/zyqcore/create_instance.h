// Creation by class identifier with a diagnostic on failure.
#pragma once
#include <platform/com.h>
#include <zyqcore/api.h>

// CoCreateInstance; a failure writes "CreateInstance of <ProgID or {identifier}> failed: <code>"
// to the debug output and is answered unchanged.
ZYQ_API HRESULT ZyqCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                                  void** object);
