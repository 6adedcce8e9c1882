// Record files with record-id index from arbitrary bytes: the data file and its index file are cut
// from the input, opened, read record by record and changed a little. Nothing may read or write out
// of bounds whatever the bytes.
#include <pagestore/vfile_ng.h>

#include <vector>

#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t split = (static_cast<size_t>(data[0]) << 8 | data[1]) % (size - 1);
  const uint8_t* body = data + 2;
  size_t bodySize = size - 2;
  if (split > bodySize) split = bodySize;
  pagestore::fuzz_files::Folder folder;
  std::wstring path = folder.Write("t.gdbtable", body, split);
  folder.Write("t.gdbtablx", body + split, bodySize - split);
  pagestore::VFileNG file(path.c_str());
  if (!file.Open(pagestore::VFileNG::ReadWrite, true, false)) return 0;
  std::vector<unsigned char> buffer(4096);
  int limit = file.GetMaxRecordNumber(false);
  if (limit > 5000) limit = 5000;
  for (int n = 1; n <= limit; ++n) {
    int length = 0;
    if (!file.ReadRecord(n, buffer.data(), static_cast<int>(buffer.size()), &length) &&
        length > 0 && length < (1 << 20)) {
      buffer.resize(static_cast<size_t>(length));
      file.ReadRecord(n, buffer.data(), length, &length);
    }
  }
  int userLength = file.GetUserHeaderLength();
  if (userLength > 0 && userLength < (1 << 20)) {
    std::vector<unsigned char> user(static_cast<size_t>(userLength));
    file.ReadUserHeader(user.data(), userLength);
  }
  unsigned char record[16] = {1, 2, 3};
  file.DeleteRecord(1);
  file.UpdateRecord(2, record, 3);
  int number = 0;
  file.InsertRecord(record, 16, &number);
  file.InsertRecordWithId(3000, record, 5);
  file.Close(false);
  return 0;
}
