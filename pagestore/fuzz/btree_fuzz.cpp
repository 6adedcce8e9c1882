// B-tree index files from arbitrary bytes, in both formats: opened, validated, walked, searched and
// changed. Nothing may read or write out of bounds, and no walk may loop.
#include <pagestore/mt_index.h>

#include <memory>

#include <recordkitlib/rec_num_set.h>

#include "fuzz_files.h"

using namespace pagestore;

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
  index->Validate();
  MTSearch search;
  MTKey key;
  int32_t value = 0;
  if (SUCCEEDED(index->SearchFirst(search)))
    for (int i = 0; i < 100000 && search.Next(key, value) == S_OK; ++i) {
    }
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
