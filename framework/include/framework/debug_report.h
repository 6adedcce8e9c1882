// The line that the framework writes to the platform's debug output for a failed query; failed
// creations are written by the framework core's creation helper, ZyqCreateInstance.
#pragma once
#include <platform/guid.h>

namespace framework {

// "QueryInterface on {iid} failed: <code>" for a failed query (E_NOINTERFACE is not reported).
void ReportFailedQuery(REFIID riid, HRESULT hr);

}  // namespace framework
