// Free-space lists from arbitrary bytes: opened, asked for blocks and given blocks. Nothing may
// read or write out of bounds, and no request may loop. A list that opens is also written back
// (closed, which rewrites its directory) and opened again: its block counts and the answers to
// the same requests must not change.
#include <pagestore/free_list.h>

#include <cstdlib>
#include <vector>

#include "fuzz_files.h"

namespace {

constexpr int32_t kRequests[] = {8, 60, 100, 5000, 1 << 20, 2147483647};

// The block count of every category, then the answer (result and position) to each request.
std::vector<int64_t> Observe(pagestore::FreeList& list) {
  std::vector<int64_t> seen;
  for (int32_t category = 0; category < pagestore::FreeList::kCategories; ++category) {
    seen.push_back(list.BlockCount(category));
    seen.push_back(list.FirstPage(category));
  }
  for (int32_t want : kRequests) {
    int64_t position = -1;
    seen.push_back(list.GetBlock(want, position));
    seen.push_back(position);
  }
  return seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pagestore::fuzz_files::Folder folder;
  folder.Write("t.freelist", data, size);
  folder.Write("c.freelist", data, size);
  const std::wstring base(folder.path().begin(), folder.path().end());
  int32_t width = size > 0 ? 4 + data[0] % 4 : 5;
  {
    pagestore::FreeList list((base + L"/t.gdbtable").c_str(), width);
    if (FAILED(list.Open(pagestore::FreeList::OpenExisting))) return 0;
    const std::vector<int64_t> before = Observe(list);
    {
      pagestore::FreeList copy((base + L"/c.gdbtable").c_str(), width);
      if (FAILED(copy.Open(pagestore::FreeList::OpenExisting)) || FAILED(copy.Close()))
        std::abort();
      if (FAILED(copy.Open(pagestore::FreeList::OpenExisting)) || Observe(copy) != before)
        std::abort();
      copy.Close();
    }
    for (int32_t i = 0; i < 600; ++i) list.AddBlock(8 + i, 40 + int64_t{i} * 16);
    int64_t position = 0;
    for (int32_t i = 0; i < 600; ++i) list.GetBlock(8 + i, position);
    list.Close();
  }
  return 0;
}
