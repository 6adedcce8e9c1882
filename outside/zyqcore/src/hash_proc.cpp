#include <zyqcore/hash_proc.h>

ULONG HashProc(const wchar_t* text) {
  ULONG hash = 0;
  if (!text) return hash;
  for (; *text; ++text) hash = hash * 37u + static_cast<ULONG>(*text);
  return hash;
}
