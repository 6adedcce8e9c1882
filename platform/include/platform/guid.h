// GUIDs: class, interface, type-library and category identifiers, compared byte by byte.
#pragma once
#include <cstring>

#include <platform/types.h>

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16);

using IID = GUID;
using CLSID = GUID;
using CATID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using REFCATID = const CATID&;

inline bool IsEqualGUID(REFGUID a, REFGUID b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }
inline bool operator<(REFGUID a, REFGUID b) { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
#define IsEqualIID(a, b) IsEqualGUID(a, b)
#define IsEqualCLSID(a, b) IsEqualGUID(a, b)

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
#define CLSID_NULL GUID_NULL
#define IID_NULL GUID_NULL

// Length of the braced text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with its terminator.
inline constexpr int GUID_STRING_CHARS = 39;

// Writes the braced upper-case form; answers the characters written with the terminator, 0 when
// the buffer is too small.
PLATFORM_API int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int cchMax);
// Allocates the braced form with CoTaskMemAlloc.
PLATFORM_API HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text);
PLATFORM_API HRESULT StringFromIID(REFIID iid, LPOLESTR* text);
// Reads the braced form (braces required); CO_E_CLASSSTRING when malformed. CLSIDFromString also
// accepts a ProgID registered in the registry.
PLATFORM_API HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);
PLATFORM_API HRESULT IIDFromString(LPCOLESTR text, IID* iid);
// A new random (version 4) identifier.
PLATFORM_API HRESULT CoCreateGuid(GUID* guid);
