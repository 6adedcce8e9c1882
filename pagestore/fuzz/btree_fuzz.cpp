// B-tree index files from arbitrary bytes, in both formats: opened, validated, walked, searched and
// changed. Nothing may read or write out of bounds, and no walk may loop. A file of the current
// format that validates is walked, its entries loaded into a new index file and walked again: the
// two walks must give the same entries in the same order.
#include <pagestore/mt_index.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <vector>

#include <recordkitlib/rec_num_set.h>

#include "fuzz_files.h"

using namespace pagestore;

namespace {

struct Entry {
  MTKey key;
  int32_t value;
};

// Every entry of an open index in walk order (at most 100,000; false when the walk fails or runs
// beyond that).
bool Walk(MTIndex& index, std::vector<Entry>& entries) {
  MTSearch search;
  if (FAILED(index.SearchFirst(search))) return false;
  Entry e;
  HRESULT hr;
  while ((hr = search.Next(e.key, e.value)) == S_OK) {
    if (entries.size() >= 100000) return false;
    entries.push_back(e);
  }
  return SUCCEEDED(hr);
}

bool SameKey(const MTKey& a, const MTKey& b) {
  if (a.Kind() != b.Kind()) return false;
  if (a.Text() || b.Text()) return a.Text() && b.Text() && std::wcscmp(a.Text(), b.Text()) == 0;
  return a.Int64() == b.Int64() || (a.Number() == b.Number());
}

// Loads the entries into a new index file beside the input and walks it; aborts when the walk
// differs from the entries.
void CheckRewrite(const fuzz_files::Folder& folder, const MTIndexNG& source,
                  const std::vector<Entry>& entries) {
  const std::string copyName = folder.path() + "/copy.atx";
  const std::wstring copyPath(copyName.begin(), copyName.end());
  const MTDataType kind = source.DataType();
  const int32_t length = kind == MTDataTypeWString  ? source.KeyLength() / 2
                         : kind == MTDataTypeString ? source.KeyLength()
                                                    : 0;
  {
    MTIndexNG copy;
    if (copy.Create(copyPath.c_str(), kind, length) != S_OK) return;
    if (copy.StartBulkLoad(static_cast<int32_t>(entries.size())) != S_OK) return;
    for (const Entry& e : entries)
      if (copy.Insert(e.key, e.value) != S_OK) std::abort();
    if (copy.FinishBulkLoad(false) != S_OK || copy.Close() != S_OK) std::abort();
  }
  MTIndexNG again;
  again.SetDataType(kind, length);
  if (again.Open(copyPath.c_str(), mtfile::GenericRead, mtfile::ShareRead, nullptr,
                 mtfile::OpenExisting, 0, nullptr) != S_OK)
    std::abort();
  std::vector<Entry> back;
  if (!Walk(again, back) || back.size() != entries.size()) std::abort();
  for (size_t i = 0; i < back.size(); ++i)
    if (back[i].value != entries[i].value || !SameKey(back[i].key, entries[i].key)) std::abort();
  again.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz_files::Folder folder;
  std::wstring path = folder.Write("i.atx", data + 1, size - 1);
  std::unique_ptr<MTIndex> index;
  static const MTDataType kinds[] = {MTDataTypeString,  MTDataTypeWString, MTDataTypeShort,
                                     MTDataTypeLong,    MTDataTypeInt64,   MTDataTypeFloat,
                                     MTDataTypeDouble,  MTDataTypeDate,    MTDataTypeDateNumber,
                                     MTDataTypeDateText};
  MTDataType kind = kinds[(data[0] >> 1) % 10];
  if (data[0] & 1) {
    auto ng = std::make_unique<MTIndexNG>();
    ng->SetDataType(kind, 12);
    index = std::move(ng);
  } else {
    index = std::make_unique<MTIndex>(kind, 12, 0);
  }
  if (index->Open(path.c_str(), mtfile::GenericRead | mtfile::GenericWrite, mtfile::ShareRead,
                  nullptr, mtfile::OpenExisting, 0, nullptr) != S_OK)
    return 0;
  const bool valid = index->Validate();
  std::vector<Entry> entries;
  if (Walk(*index, entries) && valid && (data[0] & 1))
    CheckRewrite(folder, static_cast<MTIndexNG&>(*index), entries);
  VARIANT v{};
  v.vt = VT_I4;
  v.lVal = 3;
  VARIANT* values[] = {&v};
  recordkitlib::RecNumSet ids;
  for (int32_t p = 1; p <= 1024; p <<= 1)
    index->Search(values, 1, static_cast<ovixSQLPredicates>(p), &ids);
  MTKey probe(int32_t{3});
  MTKey text(L"abc", false);
  const MTKey& k = (kind == MTDataTypeString || kind == MTDataTypeWString) ? text : probe;
  index->Insert(k, 7);
  index->Delete(k, 7);
  index->Close();
  return 0;
}
