// The byte form of a table's index definitions file (extension "gdbindexes"), current layout: a
// little-endian 32-bit count, then per definition its name, kind (i32), unique flag (i16, -1 true),
// field count (i32), the stored field texts (LOWER(NAME) for a functional field) and, for an XML
// column index (kind 5) only, the XML index type (i32) and description. A text is its count of
// UTF-16 units (u32), the units and a 16-bit zero; a null text is the count 0xFFFFFFFF alone.
// Every count and length is checked against the bytes that remain before it is trusted.
#pragma once
#include <vector>

#include <platform/stream.h>
#include <platform/types.h>
#include <zyqcore/file_system_path.h>
#include <zyqcore/string.h>

namespace folderstore {

struct IndexDefinitionRecord {
  String name;
  LONG kind = 0;
  SHORT unique = 0;  // VARIANT_BOOL
  std::vector<String> fields;
  LONG xmlIndexType = 1;  // kind 5 only
  String description;     // kind 5 only
};

// The kind of an XML column index, the only one whose record carries the XML part.
inline constexpr LONG kXmlIndexRecordKind = 5;

HRESULT ReadDefinitionText(IStream* stream, String& text);
HRESULT WriteDefinitionText(IStream* stream, const String& text);
// E_FAIL when fewer than 4 bytes remain.
HRESULT ReadDefinitionCount(IStream* stream, LONG& count);
HRESULT WriteDefinitionCount(IStream* stream, LONG count);
// One record; a fixed-width value read short gives E_FAIL, a text that cannot be read its failure.
HRESULT ReadDefinitionRecord(IStream* stream, IndexDefinitionRecord& record);
HRESULT WriteDefinitionRecord(IStream* stream, const IndexDefinitionRecord& record);

// The whole file in a memory stream positioned at its start; E_FAIL when it does not exist, the
// open or read failure otherwise.
HRESULT LoadDefinitionsFile(const FileSystemPath& path, IStream** stream);
// Replaces the file by the stream's bytes (from its start).
HRESULT SaveDefinitionsFile(const FileSystemPath& path, IStream* stream);

}  // namespace folderstore
