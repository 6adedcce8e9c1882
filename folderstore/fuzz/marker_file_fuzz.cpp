// Marker files "gdb" from arbitrary bytes: the catalog format and, for old formats, the variant
// holding the enciphered database GUID. Nothing may read out of bounds; a marker of an unknown
// format or with a damaged variant must be refused, and one whose text does not decipher gives the
// null GUID.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "storage/marker_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > folderstore::MarkerFile::kReadLimit) return 0;
  const std::vector<BYTE> bytes(data, data + size);
  int32_t format = -99;
  GUID guid = GUID_NULL;
  const HRESULT hr = folderstore::MarkerFile::Parse(bytes, format, guid);
  if (SUCCEEDED(hr) && (format < 1 || format > 5)) std::abort();
  if (SUCCEEDED(hr) && format > 3 && guid != GUID_NULL) std::abort();
  if (FAILED(hr) && format != -99) std::abort();
  return 0;
}
