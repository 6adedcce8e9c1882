// Feeds arbitrary bytes to the shapefile and bin index readers: the input is split into a main
// file and an index file (the first byte chooses where), read through the buffered and the mapped
// paths, and searched as a spatial bin index. A shapefile that opens is written again (its type,
// extent and every record read) and read back: the records must come back byte for byte.
#include <pagestore/bin_index.h>
#include <pagestore/shp_file.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <recordkitlib/rec_num_set.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void Write(const std::string& path, const uint8_t* data, size_t size) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

using Records = std::vector<std::vector<uint8_t>>;

// The bytes of every record (at most 256) of an open shapefile; an unreadable record is empty.
Records ReadRecords(pagestore::ShpFile& shp) {
  Records records;
  const int count = std::min(shp.GetNumRecords(), 256);
  for (int r = 0; r < count; ++r) {
    int length = 0;
    const uint8_t* p = shp.ReadRecord(r, length);
    records.emplace_back();
    if (p && length > 0) records.back().assign(p, p + length);
  }
  return records;
}

// Writes the records into a new shapefile of the same type and extent and reads it again; aborts
// when what comes back differs.
void CheckRewrite(const std::string& base, int shapeType,
                  const pagestore::ShpFile::DOUBLERECT& extent, const Records& records) {
  for (const auto& r : records)
    if (r.empty()) return;  // a record that did not read cannot be written back
  const std::string copy = base + "-copy";
  {
    pagestore::ShpFile out(Wide(copy + ".shp"));
    if (!out.Create(shapeType, &extent)) return;
    for (const auto& r : records)
      if (!out.InsertRecord(r.data(), static_cast<int>(r.size()))) std::abort();
    if (!out.Close()) std::abort();
  }
  pagestore::ShpFile again(Wide(copy + ".shp"));
  if (!again.Open(true, true, false) || again.GetShapeType() != shapeType) std::abort();
  if (ReadRecords(again) != records) std::abort();
  again.Close();
  for (const char* ext : {".shp", ".shx", ".prj"}) std::remove((copy + ext).c_str());
}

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
    const Records records = ReadRecords(shp);
    if (!mapped && shp.GetNumRecords() <= 256)
      CheckRewrite(base, shp.GetShapeType(), shp.GetExtent(), records);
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
