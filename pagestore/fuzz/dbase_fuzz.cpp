// Feeds arbitrary bytes to the dBASE reader as a table file: opening, every record and every
// value must either work or fail with an error code, never read or write out of bounds.
#include <pagestore/dbase.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

std::string TablePath() {
  static const std::string path = "/tmp/ovix-dbase-fuzz-" + std::to_string(getpid()) + ".dbf";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = TablePath();
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  {
    pagestore::DBase table(String(path.c_str()));
    if (table.Open(true, true, pagestore::CodePage::ovixCodePageDefault)) {
      const int records = std::min(table.GetNumRecords(), 64);
      for (int r = 0; r < records; ++r) {
        if (table.IsRecordDeleted(r)) continue;
        table.MoveTo(r);
        for (int f = 0; f < table.GetNumFields(); ++f) {
          VARIANT v;
          VariantInit(&v);
          table.GetValue(f, v);
          VariantClear(&v);
          table.GetFieldString(f);
          table.GetFieldDate(f);
        }
      }
    }
  }
  std::remove(path.c_str());
  std::string cpg = path.substr(0, path.size() - 4) + ".cpg";
  std::remove(cpg.c_str());
  return 0;
}
