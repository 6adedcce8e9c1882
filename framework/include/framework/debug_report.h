// The two lines that the framework writes to the platform's debug output.
#pragma once
#include <platform/guid.h>

// "QueryInterface on {iid} failed: <code>" for a failed query (E_NOINTERFACE is not reported).
void ReportFailedQuery(REFIID riid, HRESULT hr);
// "CreateInstance of <ProgID or {clsid}> failed: <code>" for a failed creation by class identifier.
void ReportFailedCreate(REFCLSID clsid, HRESULT hr);
