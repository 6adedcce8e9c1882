// Rows of a table file that ogr2ogr wrote: 1,000,000 points with an integer, a double and a text.
// Decodes every row here (every field and the shape, into a point) and encodes the same rows into a
// new table file, and, in the same run, times the tool reading one field of every row (ogrinfo with
// "SELECT COUNT(*) FROM t WHERE val > 500"), the tool writing the table (ogr2ogr) and reading the
// table file's bytes (cat, the limit). Run: build/release/bin/folderstore_rows_bench [rows].
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <ids/geometry/geometry.h>
#include <interfaces/geometry/geometry.h>
#include <platform/bstring.h>
#include <platform/com.h>
#include <platform/com_ptr.h>
#include <platform/module.h>
#include <platform/oleauto.h>
#include <unistd.h>

#include "folderstore_workspace.h"
#include "row_io.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

double TimeCommand(const std::string& command) {
  const auto start = Clock::now();
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
  return Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::atol(argv[1]) : 1000000;
  char pattern[] = "/tmp/ovix-rows-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string folder = pattern;
  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string libraries = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
  libraries = libraries.substr(0, libraries.rfind('/')) + "/../lib";
  setenv("OVIX_REGISTRY_DIR", (folder + "/registry").c_str(), 1);
  if (!bench::RegisterLibraries(libraries)) {
    std::fprintf(stderr, "cannot register the libraries in %s\n", libraries.c_str());
    return 1;
  }

  {
    std::ofstream csv(folder + "/points.csv");
    csv << "x,y,val,amount,name\n";
    for (long i = 0; i < count; ++i) {
      csv << (i % 1000) * 0.25 << ',' << (i / 1000) * 0.5 << ',' << (i * 7919) % 1000 << ','
          << i * 0.125 << ",name " << i << '\n';
    }
  }
  const std::string gdb = folder + "/x.gdb";
  const double toolWrite =
      TimeCommand("ogr2ogr -f OpenFileGDB '" + gdb + "' '" + folder +
                  "/points.csv' -nln t -oo X_POSSIBLE_NAMES=x -oo Y_POSSIBLE_NAMES=y"
                  " -oo KEEP_GEOM_COLUMNS=NO -oo AUTODETECT_TYPE=YES -a_srs EPSG:3857");
  const double toolCount = TimeCommand("ogrinfo -ro -q '" + gdb +
                                       "' -sql \"SELECT COUNT(*) FROM t WHERE val > 500\" "
                                       ">/dev/null");
  const std::string file = gdb + "/a00000009.gdbtable";
  const double cat = TimeCommand("cat '" + file + "' > /dev/null");

  bench::FolderWorkspace workspace(gdb);
  folderstore::RowTable table(&workspace, String(L"t"), String(L"a00000009.gdbtable"));
  if (FAILED(table.Open(folderstore::Datafile::Read))) {
    std::fprintf(stderr, "cannot open %s\n", file.c_str());
    return 1;
  }
  ComPtr<IFields> fields;
  table.GetFieldSet(fields.put());
  LONG fieldCount = 0;
  fields->get_FieldCount(&fieldCount);
  const LONG shapeField = table.GetShapeFieldIndex();
  LONG valField = -1;
  fields->FindField(BString(L"val"), &valField);
  ComPtr<IUnknown> point;
  CoCreateInstance(CLSID_Point, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, point.put_void());

  // Decoding: every field of every row, the shape into one point reused from row to row.
  bench::Row row(static_cast<size_t>(fieldCount));
  folderstore::ScanContext context(0);
  table.PrepareContext(context);
  const LONG last = table.GetMaxRowID();
  long decoded = 0, checksum = 0;
  auto decodeRow = [&](LONG id) {
    if (table.LoadRow(context, id) != S_OK) return false;
    for (LONG f = 0; f < fieldCount; ++f) {
      VARIANT& value = row.values[static_cast<size_t>(f)].value;
      if (f == shapeField && value.vt != VT_UNKNOWN) {
        VariantClear(&value);
        value.vt = VT_UNKNOWN;
        value.punkVal = point.get();
        point->AddRef();
      }
      if (FAILED(table.GetValue(context, f, value))) return false;
    }
    return true;
  };
  auto start = Clock::now();
  for (LONG id = 1; id <= last; ++id) {
    if (!decodeRow(id)) continue;
    ++decoded;
    const VARIANT& val = row.values[static_cast<size_t>(valField < 0 ? 0 : valField)].value;
    checksum += val.vt == VT_I4 ? (val.lVal > 500 ? 1 : 0) : 0;
  }
  const double decode = Seconds(start);

  if (argc > 2 && std::string(argv[2]) == "decode") {  // the decoding alone, for profiles
    std::printf("decode: %.3f s, %.0f rows/s\n", decode, decoded / decode);
    return 0;
  }
  // Encoding: the same rows, decoded again and written into a new table file.
  const std::string out = folder + "/out";
  std::system(("mkdir -p '" + out + "'").c_str());
  bench::FolderWorkspace outWorkspace(out);
  folderstore::RowTable copy(&outWorkspace, String(L"t"), String(L"a00000009.gdbtable"));
  if (FAILED(copy.Create(fields.get(), folderstore::CharacterFormatUTF8,
                         folderstore::GeometryFormatCompressed, folderstore::StorageInline,
                         folderstore::StorageInline, folderstore::FilePointer1TB, false))) {
    std::fprintf(stderr, "cannot create the copy\n");
    return 1;
  }
  start = Clock::now();
  long encoded = 0;
  for (LONG id = 1; id <= last; ++id) {
    if (!decodeRow(id)) continue;
    if (copy.WriteRow(row.values.data(), id) == S_OK) ++encoded;
  }
  copy.FlushHeader();
  copy.Close();
  const double decodeEncode = Seconds(start);
  const double encode = decodeEncode - decode;
  const double catCopy = TimeCommand("cat '" + out + "/a00000009.gdbtable' > /dev/null");
  const double toolReadsCopy = TimeCommand("ogrinfo -ro -q '" + out +
                                           "/a00000009.gdbtable' -sql \"SELECT COUNT(*) FROM "
                                           "a00000009 WHERE val > 500\" >/dev/null");

  std::printf("rows: %ld decoded, %ld encoded (%ld with val > 500), table file %s\n", decoded,
              encoded, checksum, file.c_str());
  std::printf("%-52s %8.3f s %12.0f rows/s\n", "decode every field and shape (here)", decode,
              decoded / decode);
  std::printf("%-52s %8.3f s %12.0f rows/s\n", "ogrinfo SELECT COUNT(*) ... WHERE val > 500",
              toolCount, count / toolCount);
  std::printf("%-52s %8.3f s %12.0f rows/s\n", "cat table file > /dev/null (the limit)", cat,
              count / cat);
  std::printf("%-52s %8.3f s %12.0f rows/s\n", "encode into a new table file (here)", encode,
              encoded / encode);
  std::printf("%-52s %8.3f s %12.0f rows/s\n", "ogr2ogr -f OpenFileGDB (from CSV)", toolWrite,
              count / toolWrite);
  std::printf("%-52s %8.3f s\n", "cat of the table file written here", catCopy);
  std::printf("%-52s %8.3f s\n", "ogrinfo count over the table file written here", toolReadsCopy);
  std::printf("decode / tool count: %.2fx faster; decode / cat: %.2fx the limit's time\n",
              toolCount / decode, decode / cat);
  std::system(("rm -rf '" + folder + "'").c_str());
  return 0;
}
