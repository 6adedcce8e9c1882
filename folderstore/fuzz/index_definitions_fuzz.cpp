// Index definitions files from arbitrary bytes: the count and the records of the current layout
// are read as the index manager reads them, up to the first record that does not read. Nothing may
// read out of bounds or trust a count beyond the bytes that remain; the records that did read are
// written back and must read back the same.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <platform/com_ptr.h>
#include <zyqcore/memory_stream.h>
#include <zyqcore/stream_io.h>

#include "indexes/index_definitions_file.h"

namespace folderstore::fuzz {

ComPtr<IStream> StreamOver(const uint8_t* data, size_t size) {
  ComPtr<IStream> stream;
  if (FAILED(CreateMemoryStream(stream.put()))) std::abort();
  if (size > 0 && FAILED(ZyqStreamWrite(stream.get(), data, static_cast<ULONG>(size))))
    std::abort();
  stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
  return stream;
}

std::vector<IndexDefinitionRecord> ReadAll(IStream* stream) {
  std::vector<IndexDefinitionRecord> records;
  LONG count = 0;
  if (FAILED(ReadDefinitionCount(stream, count))) return records;
  for (LONG i = 0; i < count; ++i) {
    IndexDefinitionRecord record;
    if (FAILED(ReadDefinitionRecord(stream, record))) break;
    records.push_back(record);
  }
  return records;
}

bool Same(const IndexDefinitionRecord& a, const IndexDefinitionRecord& b) {
  if (!(a.name == b.name) || a.name.IsNull() != b.name.IsNull() || a.kind != b.kind ||
      a.unique != b.unique || a.fields.size() != b.fields.size())
    return false;
  for (size_t i = 0; i < a.fields.size(); ++i) {
    if (!(a.fields[i] == b.fields[i]) || a.fields[i].IsNull() != b.fields[i].IsNull()) return false;
  }
  if (a.kind != kXmlIndexRecordKind) return true;
  return a.xmlIndexType == b.xmlIndexType && a.description == b.description &&
         a.description.IsNull() == b.description.IsNull();
}

}  // namespace folderstore::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace folderstore;
  if (size > (1 << 20)) return 0;
  ComPtr<IStream> input = fuzz::StreamOver(data, size);
  std::vector<IndexDefinitionRecord> records = fuzz::ReadAll(input.get());
  ComPtr<IStream> output;
  if (FAILED(CreateMemoryStream(output.put()))) std::abort();
  if (FAILED(WriteDefinitionCount(output.get(), static_cast<LONG>(records.size())))) std::abort();
  for (const IndexDefinitionRecord& record : records) {
    if (FAILED(WriteDefinitionRecord(output.get(), record))) std::abort();
  }
  output->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
  std::vector<IndexDefinitionRecord> again = fuzz::ReadAll(output.get());
  if (again.size() != records.size()) std::abort();
  for (size_t i = 0; i < records.size(); ++i) {
    if (!fuzz::Same(records[i], again[i])) std::abort();
  }
  return 0;
}
