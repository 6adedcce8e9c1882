// OLE Automation: BSTR, VARIANT and SAFEARRAY.
//
// A BSTR points at the first of its wchar_t characters; a 4-byte byte length stands before it and a
// terminator after it. Characters are 32-bit here; code converts to 16-bit units only where a file
// format or a peer wants them.
#pragma once
#include <platform/unknown.h>

using BSTR = wchar_t*;

PLATFORM_API BSTR SysAllocString(const OLECHAR* text);
PLATFORM_API BSTR SysAllocStringLen(const OLECHAR* text, UINT chars);
// Allocates a string of `bytes` bytes (copied from `data` when given); the length is kept in bytes.
PLATFORM_API BSTR SysAllocStringByteLen(const char* data, UINT bytes);
PLATFORM_API INT SysReAllocString(BSTR* target, const OLECHAR* text);
PLATFORM_API INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT chars);
PLATFORM_API void SysFreeString(BSTR text);
// Characters in the string (embedded NULs counted); 0 for null.
PLATFORM_API UINT SysStringLen(BSTR text);
PLATFORM_API UINT SysStringByteLen(BSTR text);

using VARTYPE = uint16_t;
enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_DECIMAL = 14,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_VOID = 24,
  VT_HRESULT = 25,
  VT_RECORD = 36,
  VT_VECTOR = 0x1000,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0FFF,
};

OVIX_INTERFACE_TYPE IDispatch : IUnknown { OVIX_IID(IID_IDispatch); };

struct CY {
  LONGLONG int64;
};

struct SAFEARRAY;
struct VARIANT;
using VARIANTARG = VARIANT;

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONGLONG llVal;
    LONG lVal;
    BYTE bVal;
    SHORT iVal;
    FLOAT fltVal;
    DOUBLE dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    CY cyVal;
    DATE date;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    SAFEARRAY* parray;
    BYTE* pbVal;
    SHORT* piVal;
    LONG* plVal;
    LONGLONG* pllVal;
    FLOAT* pfltVal;
    DOUBLE* pdblVal;
    VARIANT_BOOL* pboolVal;
    SCODE* pscode;
    CY* pcyVal;
    DATE* pdate;
    BSTR* pbstrVal;
    IUnknown** ppunkVal;
    IDispatch** ppdispVal;
    SAFEARRAY** pparray;
    VARIANT* pvarVal;
    void* byref;
    CHAR cVal;
    USHORT uiVal;
    ULONG ulVal;
    ULONGLONG ullVal;
    INT intVal;
    UINT uintVal;
    struct {
      void* pvRecord;
      void* pRecInfo;
    } brecVal;
  };
};
static_assert(sizeof(VARIANT) == 24);

// Enumerators of values.
OVIX_INTERFACE_TYPE IEnumVARIANT : IUnknown {
  OVIX_IID(IID_IEnumVARIANT);
  // Up to `count` values into `values`; `fetched` (may be null) receives how many. S_FALSE at the
  // end.
  virtual HRESULT Next(ULONG count, VARIANT * values, ULONG * fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumVARIANT * *copy) = 0;
};

// Flags of VariantChangeType.
inline constexpr USHORT VARIANT_NOVALUEPROP = 0x01;
inline constexpr USHORT VARIANT_ALPHABOOL = 0x02;
inline constexpr USHORT VARIANT_NOUSEROVERRIDE = 0x04;
inline constexpr USHORT VARIANT_LOCALBOOL = 0x10;

PLATFORM_API void VariantInit(VARIANT* v);
// Frees what the variant owns (string, array, reference) and leaves it VT_EMPTY.
PLATFORM_API HRESULT VariantClear(VARIANT* v);
// Deep copy: strings and arrays are duplicated, interfaces get a reference.
PLATFORM_API HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
// As VariantCopy, following a VT_BYREF source to its value.
PLATFORM_API HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src);
// Conversions among the numeric types, VT_BSTR, VT_BOOL and VT_DATE; dest may equal src.
// DISP_E_TYPEMISMATCH when the value cannot be read as the type, DISP_E_OVERFLOW when it does not
// fit. Texts are read and written in the invariant (en-US) form: "12/31/2026 6:05:09 PM" for dates,
// "True"/"False" for booleans with VARIANT_ALPHABOOL, "-1"/"0" without. Reals round half to even;
// NaN and infinities do not fit any integer. VT_EMPTY gives 0, "" or false; VT_NULL converts to
// nothing but VT_NULL and VT_EMPTY. A VT_BYREF source is followed; on failure dest is unchanged.
PLATFORM_API HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt);
PLATFORM_API HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* src, LCID lcid, USHORT flags,
                                         VARTYPE vt);

// A calendar date and time of day. DATE values count days since 30 December 1899; their fraction
// is the time of day, counting forward also before that day.
struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;  // 0 Sunday to 6 Saturday; ignored when converting to a DATE
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

// TRUE with the DATE of a valid date and time from year 100 to 9999; FALSE for anything else.
PLATFORM_API INT SystemTimeToVariantTime(const SYSTEMTIME* time, DATE* date);
// TRUE with the calendar date and time, rounded to the millisecond; FALSE outside year 100 to 9999
// or for a value that is not a number.
PLATFORM_API INT VariantTimeToSystemTime(DATE date, SYSTEMTIME* time);

struct DISPPARAMS {
  VARIANTARG* rgvarg;
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};

struct SAFEARRAYBOUND {
  ULONG cElements;
  LONG lLbound;
};

struct SAFEARRAY {
  USHORT cDims;
  USHORT fFeatures;
  ULONG cbElements;
  ULONG cLocks;
  void* pvData;
  SAFEARRAYBOUND rgsabound[1];
};

inline constexpr USHORT FADF_AUTO = 0x0001;
inline constexpr USHORT FADF_STATIC = 0x0002;
inline constexpr USHORT FADF_FIXEDSIZE = 0x0010;
inline constexpr USHORT FADF_BSTR = 0x0100;
inline constexpr USHORT FADF_UNKNOWN = 0x0200;
inline constexpr USHORT FADF_DISPATCH = 0x0400;
inline constexpr USHORT FADF_VARIANT = 0x0800;
inline constexpr USHORT FADF_HAVEVARTYPE = 0x0080;

// Element types: the integer, real, boolean, date, currency, BSTR, VARIANT and interface types.
// bounds[0] describes dimension 1; index arrays list the dimensions in the same order, and
// dimension 1 varies fastest in memory. The descriptor keeps its bounds in the reverse order
// (rgsabound[0] is the last dimension). The element VARTYPE is kept in front of the descriptor.
PLATFORM_API SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds);
PLATFORM_API SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements);
// Frees the elements (strings, variants, interface references) and the array;
// DISP_E_ARRAYISLOCKED while locked.
PLATFORM_API HRESULT SafeArrayDestroy(SAFEARRAY* array);
PLATFORM_API HRESULT SafeArrayLock(SAFEARRAY* array);
PLATFORM_API HRESULT SafeArrayUnlock(SAFEARRAY* array);
PLATFORM_API HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
PLATFORM_API HRESULT SafeArrayUnaccessData(SAFEARRAY* array);
// Copies an element out (strings and variants deep-copied, interfaces AddRef'd); DISP_E_BADINDEX
// outside the bounds. `value` is an out-parameter: what it held before is not freed.
PLATFORM_API HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* indices, void* value);
// Stores a copy of the value. For BSTR elements `value` is the BSTR itself, for interface elements
// the interface pointer itself, otherwise the address of the value (a VARIANT* for variants).
PLATFORM_API HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indices, const void* value);
PLATFORM_API HRESULT SafeArrayPtrOfIndex(SAFEARRAY* array, const LONG* indices, void** element);
PLATFORM_API HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound);
PLATFORM_API HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound);
PLATFORM_API UINT SafeArrayGetDim(SAFEARRAY* array);
PLATFORM_API UINT SafeArrayGetElemsize(SAFEARRAY* array);
PLATFORM_API HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt);
PLATFORM_API HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** copy);
// Changes the element count and lower bound of the last (for a vector, the only) dimension,
// keeping the elements that remain, freeing the ones dropped and zeroing new ones.
// DISP_E_ARRAYISLOCKED while locked.
PLATFORM_API HRESULT SafeArrayRedim(SAFEARRAY* array, const SAFEARRAYBOUND* bound);
