// HashProc: the hash of a text used by string-keyed tables.
#pragma once
#include <platform/types.h>
#include <zyqcore/api.h>

// A deterministic unsigned hash of a text (0 for null): each character in turn, h = h * 37 + c.
ZYQ_API ULONG HashProc(const wchar_t* text);
