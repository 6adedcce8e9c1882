// IndexManager: the index manager of one standard table file. It keeps the table's index
// definitions (an index set read from and written to the definitions file beside the table, with
// the extension "gdbindexes"), makes one or more index objects (IndexInfo) per definition, and is
// the only way the table reaches its indexes: row changes hand it the old and new values of the
// indexed fields, scans ask it for candidate rows, maintenance asks it to build, empty, close and
// rebuild. Its operations are spread over files by role: construction, field maps and value
// hand-over (index_manager.cpp), row maintenance and building (index_manager_rows.cpp), searches
// (index_manager_search.cpp), reading and setting up definitions (index_manager_setup.cpp), the
// definitions file (index_definitions_file.cpp), adding, deleting, rebuilding and load-only mode
// (index_manager_changes.cpp).
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include <framework/dynamic_hash.h>
#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/indexes.h>
#include <interfaces/geodatabase/row_buffer.h>
#include <interfaces/geometry/geometry.h>
#include <platform/com_ptr.h>
#include <zyqcore/file_system_path.h>
#include <zyqcore/string.h>

#include "indexes/functional_index.h"
#include "indexes/grid_index_ng.h"
#include "indexes/index_info.h"
#include "storage/index_manager_seam.h"

namespace folderstore {

class StandardDatafile;
class WorkspaceSeam;

// The grid sizes of a spatial index break the rule that each level is empty or at least 2.9 times
// the level before it (the code of a grid that cannot serve its horizon).
inline constexpr HRESULT kInvalidGridSize = kGridHorizonNotCovered;

class IndexManager : public IndexManagerSeam {
 public:
  // The kind of an index, as GetType answers it and the definitions file stores it.
  enum IndexType : LONG {
    OldAttributeIndex = 1,  // no object is made for it
    AttributeIndex = 2,     // one B-tree object per field
    GridIndexVersion1 = 3,
    GridIndexVersion2 = 4,
    XmlColumnIndex = 5,
    TwoLongIndexKind = 6,
    ObjectIdIndex = 16,
    SpatialBinIndex = 0x1001,  // no object is made for it
    OldGridIndex = 0x1010,     // no object is made for it
  };

  // Keeps the workspace and the table (borrowed for the manager's life), derives the definitions
  // file's path from the table file's path, builds the field maps from the table's field set and
  // reads the definitions; a failed read leaves an empty index set.
  IndexManager(WorkspaceSeam* workspace, StandardDatafile* table, const String& tableName,
               const String& tablePath);
  ~IndexManager() override;
  IndexManager(const IndexManager&) = delete;
  IndexManager& operator=(const IndexManager&) = delete;

  // What the table asks (IndexManagerSeam).
  HRESULT GetIndexes(IIndexes** indexes) override;
  HRESULT AddIndex(IIndex* index) override;
  HRESULT DeleteIndex(IIndex* index) override;
  HRESULT FieldAdded(IField* field) override;
  HRESULT FieldDeleted(const wchar_t* fieldName) override;
  HRESULT SetLoadOnlyMode(bool mode) override;
  HRESULT TruncateIndexes() override;
  HRESULT CloseIndexes() override;
  HRESULT RefreshIndexCaches() override;
  bool IndexesNeedUpgrade() override;
  HRESULT RebuildIndexes() override;
  HRESULT UpgradeIndexesFile() override;
  int32_t SpatialIndexVersion() override;
  HRESULT SetupInputValue(LONG field, VARIANT& value) override;
  HRESULT SetInputValue(LONG field, VARIANT& value) override;
  HRESULT SetOutputValue(LONG field, VARIANT& value) override;
  HRESULT ReleaseValues() override;
  bool HasIndex(LONG field) override;
  bool HasIndexes() override;
  HRESULT Insert(LONG objectId) override;
  HRESULT Update(LONG objectId) override;
  HRESULT Delete(LONG objectId) override;
  HRESULT SearchAttributeIndex(recordkitlib::SqlNodeWhere* where, IFIDSet** result) override;
  HRESULT SearchSpatialIndex(IEnvelope* envelope, IFIDSet** result) override;
  HRESULT SearchXMLIndex(const wchar_t* fieldName, XPathQuery* query, IFIDSet** result) override;
  HRESULT GetMinValue(const wchar_t* fieldName, Variant& value) override;
  HRESULT GetMaxValue(const wchar_t* fieldName, Variant& value) override;
  HRESULT BuildSpatialIndexIfNeeded() override;

  // Field maps: field positions by lower-cased name, one use count per field, the two value arrays
  // and the two envelopes. FreeFieldMaps leaves the values' contents to ReleaseValues.
  HRESULT InitFieldMaps(IFields* fields);
  void FreeFieldMaps();
  // Puts the object into a value that is empty or null (a reference added); always S_OK.
  static HRESULT SetVariantUnknown(VARIANT& value, IUnknown* object);

  // Fills the index objects of one definition from the table's rows.
  HRESULT BuildIndex(IIndex* index);
  // Builds the index object anew from a definition made of its fields.
  HRESULT RebuildMissingIndex(IndexInfo* info);
  // The field map of a build: one entry per table field, -1 but for the fields of the definition
  // (of every indexed field when `index` is null), the shape field left out so that its value
  // slot keeps the envelope.
  HRESULT CreateIndexQueryFilter(IIndex* index, std::vector<LONG>& fieldMap);
  // The definition's fields and their count; E_FAIL (or the getter's failure) without them.
  static HRESULT FieldsOf(IIndex* index, ComPtr<IFields>& fields, LONG& count);
  // Deletes every index object and empties the list and the lookup.
  void FreeIndexInfo();

  // The definitions file (index_definitions_file.cpp, index_manager_setup.cpp). `current` asks
  // for the current layout whatever the catalog format.
  HRESULT ReadIndexes();
  HRESULT WriteIndexes(bool current);

  // Setting up one definition: its index objects, each field mapped onto the table.
  HRESULT SetupIndex(LONG kind, IIndex* index);
  HRESULT SetupIndexedField(IField* indexField, IFieldsEdit* resolved, IndexInfo* info, bool first);
  // The grid-size rules of a spatial index: its grid copied into the table's shape field.
  HRESULT UpdateGridSizes(IField* indexField, IField* tableField, IndexInfo* info);

  const FileSystemPath& GetIndexesPath() const { return indexesPath_; }
  bool InLoadOnlyMode() const { return loadOnlyMode_; }
  // The index objects in definition order, and the one registered under a lower-cased field text.
  int32_t InfoCount() const { return static_cast<int32_t>(infos_.size()); }
  IndexInfo* InfoAt(int32_t position) const { return infos_[position].info.get(); }
  IndexInfo* FindInfo(const wchar_t* fieldText) const;
  // How many index objects cover the field; -1 for a position outside the field set.
  LONG UseCount(LONG field) const;
  // The value arrays (one slot per table field).
  tagFieldValue* OldValues() { return oldValues_.data(); }
  tagFieldValue* NewValues() { return newValues_.data(); }

 protected:
  // The index object of a definition of the kind (for kind 2 one per field: `field` numbers it,
  // `multiField` tells whether the definition has more than one field); null when no object of
  // that kind can be made.
  virtual std::unique_ptr<IndexInfo> MakeIndexInfo(LONG kind, IIndex* index, LONG field,
                                                   bool multiField);
  // Reads every row of the table, decoding the fields of the map into the new values, and calls
  // `visit` with each row's object ID; in a spatial read the row's stored extent is written into
  // `envelope` first. The first failure of `visit` ends the read and is returned; a row that
  // cannot be read ends it like the end of the rows.
  virtual HRESULT ForEachTableRow(const std::vector<LONG>& fieldMap, IEnvelope* envelope,
                                  const std::function<HRESULT(LONG objectId)>& visit);
  // The table's field set; null when it has none.
  ComPtr<IFields> TableFields() const;

 private:
  struct InfoSlot {
    std::unique_ptr<IndexInfo> info;
    ComPtr<IIndex> definition;  // the definition the object was made for
    String key;                 // the lower-cased field text it is registered under
  };
  using FieldHash = framework::ovixSystem::DynamicHash<String, const String&, LONG, LONG>;
  using InfoHash =
      framework::ovixSystem::DynamicHash<String, const String&, IndexInfo*, IndexInfo*>;

  // The object registered under the lower-cased text, or null.
  IndexInfo* LookupInfo(const String& lowerText) const;
  // Removes an object from the list and the lookup and destroys it; a key it held goes to the last
  // remaining object made for that key, so that another index over the same field stays found.
  void RemoveInfo(IndexInfo* info);
  // Clears the old and new value of every indexed field.
  void ClearIndexedValues();
  // A new empty index set.
  HRESULT MakeEmptyIndexes();
  // Reads the file's definitions in the older layout (a persisted index set and one kind each).
  HRESULT ReadOlderLayout(IStream* stream);
  // Reads the file's definitions in the current layout.
  HRESULT ReadCurrentLayout(IStream* stream);
  // The kind of the object at `position` of the list, for the writer; -1 when there is none.
  LONG KindAt(size_t position) const;
  // The position of the definition in the collection (same object, else same name ignoring case);
  // -1 when absent.
  LONG FindDefinition(IIndex* index) const;
  // Every object of the definition, in list order.
  std::vector<IndexInfo*> InfosOf(IIndex* definition) const;

  WorkspaceSeam* workspace_;
  StandardDatafile* table_;
  String tablePath_;
  FileSystemPath indexesPath_;
  bool loadOnlyMode_ = false;
  String tableName_;
  String oidFieldName_;
  LONG oidFieldIndex_ = -1;
  String shapeFieldName_;
  LONG shapeFieldIndex_ = -1;
  std::unique_ptr<FieldHash> fieldHash_;
  std::vector<LONG> fieldIndexCounts_;
  LONG fieldCount_ = 0;
  std::vector<tagFieldValue> oldValues_;
  ComPtr<IEnvelope> oldEnvelope_;
  std::vector<tagFieldValue> newValues_;
  ComPtr<IEnvelope> newEnvelope_;
  ComPtr<IIndexesEdit> indexes_;
  std::unique_ptr<InfoHash> infoHash_;
  std::vector<InfoSlot> infos_;
  // Adapters made for XML searches of fields without an index definition: in the lookup, not in
  // the list, so that row changes do not reach them and the definitions file does not record them.
  std::vector<std::unique_ptr<IndexInfo>> searchOnly_;
};

// The kind of a new definition: 6 for two non-nullable integer fields in a workspace of release
// 2.4.-2 or later (or a scratch workspace); else the first geometry field gives 4, object-ID field
// 16, XML field 5; else 2.
LONG GetIndexType(WorkspaceSeam* workspace, IIndex* index);
// Whether any field of the definition is a geometry field.
bool IsSpatialIndex(IIndex* index);
// Replaces the set by its intersection with the other; a null set becomes the other.
void Intersect(ComPtr<IFIDSet>& set, IFIDSet* other);

}  // namespace folderstore
