// Free-space lists from arbitrary bytes: opened, asked for blocks and given blocks. Nothing may
// read or write out of bounds, and no request may loop.
#include <pagestore/free_list.h>

#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pagestore::fuzz_files::Folder folder;
  folder.Write("t.freelist", data, size);
  std::wstring dataPath = std::wstring(folder.path().begin(), folder.path().end()) + L"/t.gdbtable";
  int32_t width = size > 0 ? 4 + data[0] % 4 : 5;
  pagestore::FreeList list(dataPath.c_str(), width);
  if (FAILED(list.Open(pagestore::FreeList::OpenExisting))) return 0;
  int64_t position = 0;
  for (int32_t want : {8, 60, 100, 5000, 1 << 20, 2147483647}) list.GetBlock(want, position);
  for (int32_t i = 0; i < 600; ++i) list.AddBlock(8 + i, 40 + int64_t{i} * 16);
  for (int32_t i = 0; i < 600; ++i) list.GetBlock(8 + i, position);
  list.Close();
  return 0;
}
