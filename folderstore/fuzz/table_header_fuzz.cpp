// Table headers with field definitions from arbitrary bytes: the header is read as a table file's
// reader reads its user header (version, flags word, field count, every field definition with its
// spatial reference block and default value, the table GUID of older versions), without building
// field objects. Nothing may read out of bounds, whatever the counts and lengths say.
#include <cstdint>
#include <memory>

#include <platform/guarded.h>

#include "storage/header_cursor.h"
#include "storage/standard_datafile.h"

namespace folderstore::fuzz {

// A table file whose header reader runs over bytes in memory.
class HeaderTable : public StandardDatafile {
 public:
  HeaderTable() : StandardDatafile(nullptr, String(L"t"), String(L"")) {}
  HRESULT Parse(const uint8_t* data, int32_t length) {
    return Guarded([&] {
      HeaderReader cursor(data, length);
      return ParseHeader(cursor, false);
    });
  }
};

}  // namespace folderstore::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  static folderstore::fuzz::HeaderTable* table = new folderstore::fuzz::HeaderTable;
  table->Parse(data, static_cast<int32_t>(size));
  return 0;
}
