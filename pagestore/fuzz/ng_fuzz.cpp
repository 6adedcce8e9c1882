// Record files with record-id index from arbitrary bytes: the data file and its index file are cut
// from the input, opened, read record by record and changed a little. Nothing may read or write out
// of bounds whatever the bytes. When the file reads, its user header and records are written to a
// new record file under the same numbers and read again: the two must hold the same bytes.
#include <pagestore/vfile_ng.h>

#include <cstdlib>
#include <map>
#include <vector>

#include "fuzz_files.h"

namespace {

using Records = std::map<int, std::vector<unsigned char>>;

// The user header and the live records (at most 5000 numbers) of an open file; false when a read
// that the file's own lengths promise fails.
bool ReadAll(pagestore::VFileNG& file, std::vector<unsigned char>& user, Records& records) {
  int userLength = file.GetUserHeaderLength();
  if (userLength < 0 || userLength >= (1 << 20)) return false;
  user.assign(static_cast<size_t>(userLength), 0);
  if (userLength > 0 && !file.ReadUserHeader(user.data(), userLength)) return false;
  int limit = file.GetMaxRecordNumber(false);
  if (limit > 5000) limit = 5000;
  std::vector<unsigned char> buffer(4096);
  for (int n = 1; n <= limit; ++n) {
    int length = 0;
    if (!file.ReadRecord(n, buffer.data(), static_cast<int>(buffer.size()), &length)) {
      if (length <= 0 || length >= (1 << 20)) continue;
      buffer.resize(static_cast<size_t>(length));
      if (!file.ReadRecord(n, buffer.data(), length, &length)) continue;
    }
    if (length < 0 || length > static_cast<int>(buffer.size())) std::abort();
    records[n].assign(buffer.begin(), buffer.begin() + length);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t split = (static_cast<size_t>(data[0]) << 8 | data[1]) % (size - 1);
  const uint8_t* body = data + 2;
  size_t bodySize = size - 2;
  if (split > bodySize) split = bodySize;
  pagestore::fuzz_files::Folder folder;
  std::wstring path = folder.Write("t.gdbtable", body, split);
  folder.Write("t.gdbtablx", body + split, bodySize - split);
  {
    pagestore::VFileNG file(path.c_str());
    if (!file.Open(pagestore::VFileNG::ReadWrite, true, false)) return 0;
    std::vector<unsigned char> user;
    Records records;
    if (ReadAll(file, user, records)) {
      std::wstring copyPath =
          std::wstring(folder.path().begin(), folder.path().end()) + L"/c.gdbtable";
      pagestore::VFileNG copy(copyPath.c_str());
      if (copy.Create(pagestore::VFileNG::ReadWrite, false, file.GetFilePointerLength(), true)) {
        bool written =
            user.empty() || copy.WriteUserHeader(user.data(), static_cast<int>(user.size()));
        for (auto& [number, bytes] : records)
          written = written &&
                    copy.InsertRecordWithId(number, bytes.data(), static_cast<int>(bytes.size()));
        copy.Close(false);
        pagestore::VFileNG again(copyPath.c_str());
        if (written && again.Open(pagestore::VFileNG::ReadOnly, true, false)) {
          std::vector<unsigned char> userAgain;
          Records recordsAgain;
          if (!ReadAll(again, userAgain, recordsAgain) || userAgain != user ||
              recordsAgain != records)
            std::abort();
        }
      }
    }
    unsigned char record[16] = {1, 2, 3};
    file.DeleteRecord(1);
    file.UpdateRecord(2, record, 3);
    int number = 0;
    file.InsertRecord(record, 16, &number);
    file.InsertRecordWithId(3000, record, 5);
    file.Close(false);
  }
  return 0;
}
