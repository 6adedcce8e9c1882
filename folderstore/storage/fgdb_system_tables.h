// The system tables of a file geodatabase: the definitions of its own tables (the system catalog in
// its two layouts, the configuration keywords, the spatial references) and the three lists that
// say which system tables a release has and which of them start virtual (a catalog row without a
// file until the first write).
#pragma once
#include <geostore/system_table_defs.h>
#include <platform/types.h>

namespace folderstore {

// GDB_SystemCatalog of catalog formats 3 and below (with DatasetGUID) and of formats 4 and 5.
extern const geostore::TableDef s_tblSystemCatalog92;
extern const geostore::TableDef s_tblSystemCatalog10;
extern const geostore::TableDef s_tblDBTune;
extern const geostore::TableDef s_tblSpatialRefs;

struct Release {
  LONG major;
  LONG minor;
  LONG bugfix;
};

// One system table of the lists: its definition, the first release that has it, the first release
// that no longer has it, and whether it is created virtual.
struct SystemTableEntry {
  const geostore::TableDef* definition;
  Release from;
  Release until;
  bool isVirtual;

  // Whether the release has the table: at or above `from` and not at or above `until` (a release
  // outside the release table, as 999.0.0 is, is never reached).
  bool BelongsTo(const Release& release) const;
};

inline constexpr int kFgdbSystemTableCount = 4;
inline constexpr int kGdbSystemTableCount = 5;
inline constexpr int kGdbLegacySystemTableCount = 34;
// The file geodatabase's own tables, never virtual.
extern const SystemTableEntry fgdbSystemTables[kFgdbSystemTableCount];
// The item-catalog schema.
extern const SystemTableEntry gdbSystemTables[kGdbSystemTableCount];
// The older schema of system tables.
extern const SystemTableEntry gdbLegacySystemTables[kGdbLegacySystemTableCount];

// Whether the first release is at or above the second, by their rows in the release table; false
// when either is not in it.
bool IsAtOrAbove(const Release& release, const Release& reference);

}  // namespace folderstore
