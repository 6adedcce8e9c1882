// The storage options of a table file, kept in its header's flags word (the file-pointer size is
// given to the record files instead), and the catalog formats that choose the header's layout.
#pragma once
#include <cstdint>

namespace folderstore {

// How texts are stored: table files use UTF-16 or UTF-8; sort records use 32-bit characters.
enum CharacterFormat : int32_t {
  CharacterFormatUTF16 = 0,
  CharacterFormatUTF8 = 1,
  CharacterFormatUTF32 = 2,
};
enum GeometryFormat : int32_t { GeometryFormatPlain = 0, GeometryFormatCompressed = 1 };
enum StorageType : int32_t { StorageInline = 0, StorageOutOfLine = 1 };
// Width in bytes of record positions: a record file holds at most 4 GB, 1 TB or 256 TB.
enum FilePointerSize : int32_t { FilePointer4GB = 4, FilePointer1TB = 5, FilePointer256TB = 6 };
// How a raster field keeps its rasters.
enum RasterType : int32_t { RasterByPath = 0, RasterManaged = 1, RasterFunction = 2 };

// The catalog format of a geodatabase folder, 1 to 5, kept in its marker file.
using fgdbVersion = int32_t;

}  // namespace folderstore
