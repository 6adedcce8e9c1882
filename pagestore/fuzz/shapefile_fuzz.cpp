// Feeds arbitrary bytes to the shapefile and bin index readers: the input is split into a main
// file and an index file (the first byte chooses where), read through the buffered and the mapped
// paths, and searched as a spatial bin index.
#include <pagestore/bin_index.h>
#include <pagestore/shp_file.h>

#include <cstdint>
#include <cstdio>
#include <recordkitlib/rec_num_set.h>
#include <string>
#include <unistd.h>

namespace {

void Write(const std::string& path, const uint8_t* data, size_t size) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string base = "/tmp/ovix-shp-fuzz-" + std::to_string(getpid());
  const size_t split = 1 + (static_cast<size_t>(data[0]) * (size - 1)) / 255;
  for (const char* pair : {".shp|.shx", ".sbn|.sbx"}) {
    const std::string exts(pair);
    Write(base + exts.substr(0, 4), data + 1, split - 1);
    Write(base + exts.substr(5, 4), data + split, size - split);
  }
  for (bool mapped : {false, true}) {
    pagestore::ShpFile shp(Wide(base + ".shp"));
    if (!shp.Open(true, true, mapped)) continue;
    const int records = std::min(shp.GetNumRecords(), 256);
    for (int r = 0; r < records; ++r) {
      int length = 0;
      const uint8_t* p = shp.ReadRecord(r, length);
      volatile uint8_t sink = 0;
      for (int i = 0; p && i < length; ++i) sink = sink ^ p[i];
      (void)sink;
    }
  }
  {
    pagestore::BinIndex index(FileSystemPath(Wide(base + ".sbn").c_str()));
    recordkitlib::RecNumSet found;
    index.Search(WKSEnvelope{-1e9, -1e9, 1e9, 1e9}, &found);
    index.Search(WKSEnvelope{0, 0, 1, 1}, &found);
    index.Search(WKSEnvelope{-5, 3, 7, 100}, &found);
  }
  for (const char* ext : {".shp", ".shx", ".sbn", ".sbx", ".prj"})
    std::remove((base + ext).c_str());
  return 0;
}
