// IndexInfo: one index object of a table's index manager (an attribute B-tree over one field, the
// object-ID index, a grid spatial index, an XML column index ...). The manager makes one or more
// per index definition, hands each row change to every object, and asks them to search, build,
// empty and close. The value arrays hold one tagFieldValue per field of the table in field-set
// order; an object reads only the entries at its own field positions. At the shape field's position
// the manager puts an envelope object (VT_UNKNOWN holding an IEnvelope) with the shape's extent, or
// VT_NULL for a missing shape.
#pragma once
#include <vector>

#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/id_sets.h>
#include <interfaces/geometry/geometry.h>
#include <platform/types.h>
#include <zyqcore/variant.h>

#include "storage/datafile.h"

namespace recordkitlib {
class SqlNodeWhere;
}  // namespace recordkitlib

namespace folderstore {

class XPathQuery;

// The error of an index object whose file is missing or unusable: the object has deleted the file,
// and the manager rebuilds the index from the table's rows.
constexpr HRESULT kIndexNeedsRebuild = static_cast<HRESULT>(0x80040753);

class IndexInfo {
 public:
  // What StartLoadOnlyMode does with the existing entries: keep them and add the loaded rows, or
  // start the index empty (building, rebuilding, truncating).
  enum RebuildType { KeepEntries = 0, StartEmpty = 1 };

  virtual ~IndexInfo() = default;
  virtual bool IsSpatial() = 0;
  // The kind code (IndexManager::IndexType).
  virtual LONG GetType() = 0;
  // Binds the index to a field of the table: its position in the field set and its definition.
  virtual HRESULT AddField(LONG fieldPosition, IField* field) = 0;
  // Deletes the index's files.
  virtual HRESULT DeleteIndex() = 0;
  // Closes what is open; the next use reopens.
  virtual HRESULT CloseIndex() = 0;
  // Empties or reopens the index.
  virtual HRESULT Truncate() = 0;
  // Rereads what the index caches from disk.
  virtual HRESULT RefreshCache() = 0;
  // The positions of the covered fields, in definition order.
  virtual std::vector<LONG> GetFieldIndexes() = 0;
  virtual HRESULT Insert(LONG objectId, tagFieldValue* values) = 0;
  virtual HRESULT Delete(LONG objectId, tagFieldValue* values) = 0;
  virtual HRESULT Update(LONG objectId, tagFieldValue* oldValues, tagFieldValue* newValues) = 0;
  virtual HRESULT StartLoadOnlyMode(RebuildType type) = 0;
  virtual HRESULT EndLoadOnlyMode() = 0;
  // Candidate rows; E_NOTIMPL for an index that does not search that way.
  virtual HRESULT Search(recordkitlib::SqlNodeWhere*, IFIDSet**) { return E_NOTIMPL; }
  virtual HRESULT Search(IEnvelope*, IFIDSet**) { return E_NOTIMPL; }
  virtual HRESULT Search(XPathQuery*, IFIDSet**) { return E_NOTIMPL; }
  virtual HRESULT GetMinValue(Variant&) { return E_NOTIMPL; }
  virtual HRESULT GetMaxValue(Variant&) { return E_NOTIMPL; }
  // True while the index exists but cannot be used yet (a grid whose sizes are not known).
  virtual bool IsEmbryonic() { return false; }
  virtual void SetEmbryonic() {}
};

}  // namespace folderstore
