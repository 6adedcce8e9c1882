// TableSort: orders the rows of a table (all of them, those of a selection set, or those of a
// cursor, restricted by a query filter) on one or more fields and keeps their object IDs in that
// order. The key values and object ID of each row are packed into one fixed-length record. Without
// a caller's comparison each record is then encoded into bytes that compare as the record does, and
// the encoded keys are sorted in memory, or by the external sort (which spills to disk) when they
// outgrow the in-memory limit; with a caller's comparison the records go to the external sort.
#pragma once
#include <interfaces/geodatabase/table_sort.h>
#include <platform/com_ptr.h>
#include <zyqcore/string.h>

#include <map>
#include <string>
#include <vector>

#include <framework/unknown.h>

namespace recordkit {

class EncodedKeys;

class TableSort final : public framework::Unknown, public ITableSort, public ITableSortImpl {
 public:
  explicit TableSort(IUnknown* outer);
  ~TableSort() override;

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"TableSort"; }
  HRESULT GetCLSID(CLSID* clsid) override;
  const wchar_t* GetProgID() override { return L"\"ovix.TableSort\""; }

  HRESULT putref_Table(ITable* table) override;
  HRESULT putref_SelectionSet(ISelectionSet* selection) override;
  HRESULT putref_Cursor(ICursor* cursor) override;
  HRESULT putref_QueryFilter(IQueryFilter* filter) override;
  HRESULT get_QueryFilter(IQueryFilter** filter) override;
  HRESULT put_Fields(BSTR fields) override;
  HRESULT put_Ascending(BSTR field, VARIANT_BOOL ascending) override;
  HRESULT put_SortCharacters(BSTR field, LONG count) override;
  HRESULT put_CaseSensitive(BSTR field, VARIANT_BOOL caseSensitive) override;
  HRESULT putref_Compare(ITableSortCallBack* compare) override;
  HRESULT get_IDs(IEnumIDs** ids) override;
  HRESULT get_Rows(ICursor** cursor) override;
  HRESULT Sort(ITrackCancel* trackCancel) override;
  HRESULT get_IDByIndex(LONG index, LONG* id) override;
  HRESULT get_Table(ITable** table) override;
  HRESULT get_SelectionSet(ISelectionSet** selection) override;

  HRESULT get_PushOrderByIfPossible(VARIANT_BOOL* push) override;
  HRESULT put_PushOrderByIfPossible(VARIANT_BOOL push) override;
  HRESULT get_LastSortWasDoneServerSide(VARIANT_BOOL* serverSide) override;

  // Orders two sort records: negative, zero or positive.
  int CompareRecords(const unsigned char* a, const unsigned char* b);
  // Encodes a sort record (as laid out by the last Sort) into as many bytes, which memcmp orders
  // as CompareRecords orders the records when no caller's comparison is held.
  void EncodeRecord(const unsigned char* record, unsigned char* key) const;
  // The most bytes of encoded keys sorted in memory; more go through the external sort.
  void SetInMemoryLimit(size_t bytes) { inMemoryLimit_ = bytes; }

  // The longest text key, in characters, and the longest sort record, in bytes: texts are compared
  // on at most this many characters, and a record that would be longer is refused.
  static constexpr LONG kMaxKeyCharacters = 1024;
  static constexpr size_t kMaxRecordLength = 1 << 20;
  static constexpr size_t kDefaultInMemoryLimit = size_t{1} << 30;

 private:
  // One key of a sort: a field of the row source and how its values are stored and compared.
  struct SortFieldEntry {
    LONG fieldIndex = -1;
    LONG length = 0;
    LONG width = 0;
    bool ascending = true;
    bool caseSensitive = false;
    VARTYPE varType = VT_EMPTY;
  };

  // Whether the store can order the rows itself, and how its ORDER BY clause is to be written.
  struct OrderByPlan {
    bool possible = false;
    // File geodatabase: COLLATE terms and delimited names.
    bool collate = false;
    // Access database: delimited names.
    bool delimit = false;
    // The store's substring and upper-case functions, and by field name the ones that wrap the
    // field's column in the clause (a substring of that many characters, upper case or both).
    std::wstring substringFunction;
    std::wstring upperFunction;
    std::map<std::wstring, LONG> substrings;
    std::map<std::wstring, bool> upperCased;
  };
  HRESULT IsOrderByPossible(OrderByPlan* plan);
  // "ORDER BY " and a term per name of the fields text; false, and no clause, when a name is not a
  // field of the table or its name cannot be written safely into the store's SQL.
  bool OrderByClause(const OrderByPlan& plan, const std::vector<std::wstring>& names,
                     std::wstring* clause);
  // Collects the object IDs of an ordered cursor in the order the store returns them.
  HRESULT CollectOrderedIds(ICursor* rows, ITrackCancel* trackCancel, bool* cancelled);

  HRESULT SetUpFieldArray();
  HRESULT GetFieldLocations(IFields* fields, const std::wstring& oidFieldName, size_t* recordLength,
                            size_t* idOffset);
  HRESULT SortInMemory(ICursor* rows, size_t recordLength, size_t idOffset,
                       ITrackCancel* trackCancel, bool* cancelled);
  // The caller's comparison: the records go through the external sort, compared by CompareRecords.
  HRESULT SortByCallback(ICursor* rows, size_t recordLength, size_t idOffset,
                         ITrackCancel* trackCancel, bool* cancelled);
  // Orders encoded keys in memory (each `keyLength` bytes, one per ID) and keeps the IDs; the
  // keys and IDs given are used up.
  void SortEncodedKeys(EncodedKeys& keys, size_t keyLength, std::vector<LONG>& ids);
  HRESULT PackRow(IRow* row, std::vector<unsigned char>* record);
  int CompareKey(size_t key, const SortFieldEntry& entry, const unsigned char* a,
                 const unsigned char* b);
  static void GetVariant(const SortFieldEntry& entry, const unsigned char* bytes, VARIANT* value);

  ComPtr<ITableSortCallBack> compare_;
  size_t inMemoryLimit_ = kDefaultInMemoryLimit;
  // As many slots as the table has fields; a sort never uses more keys than that.
  LONG slotCount_ = 0;
  std::vector<SortFieldEntry> keys_;
  bool lastSortWasDoneServerSide_ = false;
  bool pushOrderByIfPossible_ = true;
  ComPtr<ITable> table_;
  ComPtr<ISelectionSet> selectionSet_;
  ComPtr<ICursor> cursor_;
  ComPtr<IQueryFilter> queryFilter_;
  String fields_{L""};
  // The result of the last sort; `hasResult_` false when there is none.
  std::vector<LONG> ids_;
  bool hasResult_ = false;
  // Settings by field name, compared exactly.
  std::map<std::wstring, bool> ascending_;
  std::map<std::wstring, LONG> sortCharacters_;
  std::map<std::wstring, bool> caseSensitive_;
};

}  // namespace recordkit
