// The marker file "gdb" of a geodatabase folder: the catalog format number (signed 32-bit,
// little-endian) and, for formats 3 and below, the database GUID as its braced upper-case text
// enciphered by Encrypt and kept as one variant in the variant stream form. Formats 4 and 5 hold
// the four bytes alone; bytes that other writers add after what is read are passed over.
#pragma once
#include <cstdint>
#include <vector>

#include <platform/guid.h>
#include <platform/types.h>

namespace folderstore {

class MarkerFile {
 public:
  // The largest marker file read; anything beyond is never looked at.
  static constexpr DWORD kReadLimit = 4096;

  // Replaces the folder's marker with the format and, for formats 3 and below, the enciphered
  // database GUID. A file that cannot be made or written answers the system's error.
  static HRESULT Write(const wchar_t* folder, int32_t format, const GUID& databaseGuid);
  // The first bytes of the folder's marker (at most kReadLimit). The system's error when the file
  // cannot be opened or read.
  static HRESULT Load(const wchar_t* folder, std::vector<BYTE>& bytes);
  // The format, and the database GUID of formats 3 and below, from the marker's bytes. E_FAIL for
  // fewer than four bytes or a format outside 1 to 5; the variant's reading error when its stream
  // form is damaged. An empty variant, or a text that does not decipher into a GUID, gives the null
  // GUID.
  static HRESULT Parse(const std::vector<BYTE>& bytes, int32_t& format, GUID& databaseGuid);
};

}  // namespace folderstore
