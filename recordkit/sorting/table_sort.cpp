#include "sorting/table_sort.h"

#include <interfaces/geodatabase/rows.h>
#include <interfaces/geodatabase/table_impl.h>
#include <platform/guarded.h>
#include <platform/text.h>
#include <recordkitlib/external_sort.h>
#include <zyqcore/create_instance.h>
#include <zyqcore/delimited_list.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>

#include "fields/schema_support.h"
#include "filters/filter_support.h"
#include "sorting/encoded_keys.h"
#include "sorting/sorted_cursor.h"
#include "sorting/sorted_ids_from_memory.h"

namespace recordkit {

using filters::Query;

namespace {

// The external sort calls back a plain function: the sort that runs on this thread gives it the
// object whose keys it compares.
thread_local TableSort* t_activeSort = nullptr;

int CompareElements(const recordkitlib::ExternalSort::SortElement* a,
                    const recordkitlib::ExternalSort::SortElement* b) {
  return t_activeSort->CompareRecords(static_cast<const unsigned char*>(a->data),
                                      static_cast<const unsigned char*>(b->data));
}

class ActiveSort {
 public:
  explicit ActiveSort(TableSort* sort) : previous_(t_activeSort) { t_activeSort = sort; }
  ~ActiveSort() { t_activeSort = previous_; }
  ActiveSort(const ActiveSort&) = delete;
  ActiveSort& operator=(const ActiveSort&) = delete;

 private:
  TableSort* previous_;
};

// Encoded keys handed to the external sort compare on their first bytes, as many as this thread's
// sort gives; the object ID follows them.
thread_local size_t t_activeKeyLength = 0;

int CompareEncodedElements(const recordkitlib::ExternalSort::SortElement* a,
                           const recordkitlib::ExternalSort::SortElement* b) {
  return std::memcmp(a->data, b->data, t_activeKeyLength);
}

class ActiveKeyLength {
 public:
  explicit ActiveKeyLength(size_t length) : previous_(t_activeKeyLength) {
    t_activeKeyLength = length;
  }
  ~ActiveKeyLength() { t_activeKeyLength = previous_; }
  ActiveKeyLength(const ActiveKeyLength&) = delete;
  ActiveKeyLength& operator=(const ActiveKeyLength&) = delete;

 private:
  size_t previous_;
};

// The external sort keeps at least this many bytes of records in memory (and as many as the
// in-memory limit), so that the runs it spills are few and large.
constexpr size_t kMinimumMemoryBudget = 5120000;
constexpr int kMaxMergeRuns = 1024;
// The ordered path grows its ID list by this many IDs at a time.
constexpr size_t kIdBlock = 4096;

bool IsTrue(VARIANT_BOOL value) { return value == VARIANT_TRUE; }

// Bytes a key of that variant type takes in a sort record.
LONG WidthOf(VARTYPE type, LONG length) {
  switch (type) {
    case VT_I2:
    case VT_BOOL: return 2;
    case VT_I4:
    case VT_R4: return 4;
    case VT_R8:
    case VT_CY:
    case VT_DATE: return 8;
    case VT_BSTR: return 4 * length;
    case VT_UI1: return 1;
    default: return 0;
  }
}

template <class T>
T Load(const unsigned char* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

template <class T>
int Order(T a, T b) {
  return a == b ? 0 : (a < b ? -1 : 1);
}

// Floating-point keys: NaN equals NaN and comes after every number, so that the order stays a
// strict weak order that the sort can rely on.
template <class T>
int OrderFloating(T a, T b) {
  bool nanA = std::isnan(a), nanB = std::isnan(b);
  if (nanA || nanB) return nanA == nanB ? 0 : (nanA ? 1 : -1);
  return Order(a, b);
}

// Stores an unsigned value with its most significant byte first, so that memcmp orders the bytes
// as the values.
template <class U>
void StoreBigEndian(unsigned char* out, U value) {
  for (size_t i = sizeof(U); i-- > 0;) {
    out[i] = static_cast<unsigned char>(value & 0xFF);
    value = static_cast<U>(value >> 8);
  }
}

// A signed integer as an unsigned one of the same order: the sign bit flipped.
template <class U>
constexpr U SignFlipped(U bits) {
  return bits ^ (U{1} << (sizeof(U) * 8 - 1));
}

// A floating-point key as an unsigned integer of the same order as OrderFloating: -0 and +0 are
// one value, every NaN is one value after +infinity.
template <class F, class U>
U FloatingKey(F value) {
  if (std::isnan(value)) return static_cast<U>(~U{0});
  if (value == 0) value = 0;
  U bits = std::bit_cast<U>(value);
  return (bits >> (sizeof(U) * 8 - 1)) ? static_cast<U>(~bits) : SignFlipped(bits);
}

// A character folded as _wcsnicmp folds it, as an unsigned value; the ASCII range from a table.
uint32_t Folded(uint32_t ch) {
  static const auto ascii = [] {
    std::array<uint32_t, 128> table{};
    for (uint32_t c = 0; c < table.size(); ++c) {
      wchar_t text[2] = {static_cast<wchar_t>(c), L'\0'};
      table[c] = static_cast<uint32_t>(_wcslwr(text)[0]);
    }
    return table;
  }();
  if (ch < ascii.size()) return ascii[ch];
  wchar_t text[2] = {static_cast<wchar_t>(ch), L'\0'};
  return static_cast<uint32_t>(_wcslwr(text)[0]);
}

// Progress bounds of the caller's step progressor, set for the sort and put back after it.
class ProgressRange {
 public:
  ProgressRange(ITrackCancel* trackCancel, ITable* table, IQueryFilter* filter) {
    if (!trackCancel) return;
    ComPtr<IProgressor> progressor;
    if (FAILED(trackCancel->get_Progressor(progressor.put())) || !progressor) return;
    progressor_ = Query<IStepProgressor>(progressor.get());
    if (!progressor_) return;
    LONG rows = 0;
    table->RowCount(filter, &rows);
    progressor_->get_MinRange(&min_);
    progressor_->get_MaxRange(&max_);
    progressor_->put_MinRange(0);
    progressor_->put_MaxRange(rows / 100);
  }
  ~ProgressRange() {
    if (!progressor_) return;
    progressor_->put_MinRange(min_);
    progressor_->put_MaxRange(max_);
  }
  ProgressRange(const ProgressRange&) = delete;
  ProgressRange& operator=(const ProgressRange&) = delete;

 private:
  ComPtr<IStepProgressor> progressor_;
  LONG min_ = 0;
  LONG max_ = 0;
};

// True when the caller's tracker asks the sort to stop.
bool CancelRequested(ITrackCancel* trackCancel) {
  if (!trackCancel) return false;
  VARIANT_BOOL goOn = VARIANT_TRUE;
  return trackCancel->Continue(&goOn) != S_OK;
}

}  // namespace

TableSort::TableSort(IUnknown* outer) : framework::Unknown(outer) {}

TableSort::~TableSort() = default;

HRESULT TableSort::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_ITableSort) return AnswerInterface(static_cast<ITableSort*>(this), object);
  if (riid == IID_ITableSortImpl)
    return AnswerInterface(static_cast<ITableSortImpl*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT TableSort::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_TableSort;
  return S_OK;
}

// ---- sources and settings ----

HRESULT TableSort::SetUpFieldArray() {
  keys_.clear();
  slotCount_ = 0;
  ComPtr<IClass> tableClass = Query<IClass>(table_.get());
  ComPtr<IFields> fields;
  if (!tableClass || FAILED(tableClass->get_Fields(fields.put())) || !fields) return E_FAIL;
  LONG count = 0;
  if (FAILED(fields->get_FieldCount(&count)) || count < 0) return E_FAIL;
  slotCount_ = count;
  return S_OK;
}

namespace {

bool HasObjectIdField(ITable* table) {
  ComPtr<IClass> tableClass = Query<IClass>(table);
  VARIANT_BOOL hasOID = VARIANT_FALSE;
  return tableClass && SUCCEEDED(tableClass->get_HasOID(&hasOID)) && IsTrue(hasOID);
}

}  // namespace

HRESULT TableSort::putref_Table(ITable* table) {
  if (table) {
    table_ = ComPtr<ITable>(table);
    selectionSet_.reset();
  } else if (selectionSet_) {
    table_.reset();
    selectionSet_->get_Target(table_.put());
  } else {
    table_.reset();
  }
  if (table_ && HasObjectIdField(table_.get()) && SUCCEEDED(SetUpFieldArray())) return S_OK;
  table_.reset();
  return E_FAIL;
}

HRESULT TableSort::putref_SelectionSet(ISelectionSet* selection) {
  if (!selection) return S_OK;
  selectionSet_ = ComPtr<ISelectionSet>(selection);
  cursor_.reset();
  table_.reset();
  if (FAILED(selection->get_Target(table_.put())) || !table_) return E_FAIL;
  if (!HasObjectIdField(table_.get()) || FAILED(SetUpFieldArray())) {
    table_.reset();
    selectionSet_.reset();
    return E_FAIL;
  }
  return S_OK;
}

HRESULT TableSort::putref_Cursor(ICursor* cursor) {
  cursor_ = ComPtr<ICursor>(cursor);
  if (cursor) selectionSet_.reset();
  return S_OK;
}

HRESULT TableSort::putref_QueryFilter(IQueryFilter* filter) {
  queryFilter_ = ComPtr<IQueryFilter>(filter);
  return S_OK;
}

HRESULT TableSort::get_QueryFilter(IQueryFilter** filter) {
  if (!filter) return E_POINTER;
  return queryFilter_.CopyTo(filter);
}

HRESULT TableSort::put_Fields(BSTR fields) {
  return Guarded([&] {
    fields_ = schema::TextOf(fields);
    return S_OK;
  });
}

namespace {

std::wstring NameOf(BSTR field) {
  return field ? std::wstring(field, SysStringLen(field)) : std::wstring();
}

}  // namespace

HRESULT TableSort::put_Ascending(BSTR field, VARIANT_BOOL ascending) {
  return Guarded([&] {
    ascending_[NameOf(field)] = IsTrue(ascending);
    return S_OK;
  });
}

HRESULT TableSort::put_SortCharacters(BSTR field, LONG count) {
  return Guarded([&] {
    sortCharacters_[NameOf(field)] = count;
    return S_OK;
  });
}

HRESULT TableSort::put_CaseSensitive(BSTR field, VARIANT_BOOL caseSensitive) {
  return Guarded([&] {
    caseSensitive_[NameOf(field)] = IsTrue(caseSensitive);
    return S_OK;
  });
}

HRESULT TableSort::putref_Compare(ITableSortCallBack* compare) {
  compare_ = ComPtr<ITableSortCallBack>(compare);
  return S_OK;
}

HRESULT TableSort::get_Table(ITable** table) {
  if (!table) return E_POINTER;
  *table = nullptr;
  if (!table_) return E_FAIL;
  return table_.CopyTo(table);
}

HRESULT TableSort::get_SelectionSet(ISelectionSet** selection) {
  if (!selection) return E_POINTER;
  *selection = nullptr;
  if (!selectionSet_) return E_FAIL;
  return selectionSet_.CopyTo(selection);
}

HRESULT TableSort::get_PushOrderByIfPossible(VARIANT_BOOL* push) {
  if (!push) return E_POINTER;
  *push = pushOrderByIfPossible_ ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT TableSort::put_PushOrderByIfPossible(VARIANT_BOOL push) {
  pushOrderByIfPossible_ = IsTrue(push);
  return S_OK;
}

HRESULT TableSort::get_LastSortWasDoneServerSide(VARIANT_BOOL* serverSide) {
  if (!serverSide) return E_POINTER;
  *serverSide = lastSortWasDoneServerSide_ ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// ---- results ----

HRESULT TableSort::get_IDByIndex(LONG index, LONG* id) {
  if (!id) return E_POINTER;
  *id = -1;
  if (!hasResult_ || index < 0 || static_cast<size_t>(index) >= ids_.size()) return E_FAIL;
  *id = ids_[static_cast<size_t>(index)];
  return S_OK;
}

HRESULT TableSort::get_IDs(IEnumIDs** ids) {
  if (!ids) return E_POINTER;
  *ids = nullptr;
  return Guarded(
      [&] {
        auto* enumerator = new SortedIDsFromMemory(this, static_cast<LONG>(ids_.size()));
        return SUCCEEDED(framework::HandOutNew(enumerator, ids)) ? S_OK : E_FAIL;
      },
      OnException<HRESULT>{E_FAIL});
}

HRESULT TableSort::get_Rows(ICursor** cursor) {
  if (!cursor) return E_POINTER;
  *cursor = nullptr;
  return Guarded(
      [&] {
        auto* rows = new SortedCursor(this, static_cast<LONG>(ids_.size()));
        return SUCCEEDED(framework::HandOutNew(rows, cursor)) ? S_OK : E_FAIL;
      },
      OnException<HRESULT>{E_FAIL});
}

// ---- sorting ----

HRESULT TableSort::Sort(ITrackCancel* trackCancel) {
  return Guarded([&] {
    if (!table_ || !HasObjectIdField(table_.get())) return E_FAIL;
    lastSortWasDoneServerSide_ = false;
    ids_.clear();
    ids_.shrink_to_fit();
    hasResult_ = false;

    ComPtr<IClass> tableClass = Query<IClass>(table_.get());
    BString oidName;
    if (FAILED(tableClass->get_OIDFieldName(&oidName)) || !oidName.get()) return E_FAIL;
    std::wstring oidFieldName = NameOf(oidName);

    OrderByPlan plan;
    if (IsOrderByPossible(&plan) != S_OK) plan.possible = false;

    bool oidNamed = false;
    DelimitedList list(fields_.c_str(), L',', true);
    std::vector<std::wstring> names;
    for (int i = 0; i < list.GetCount(); ++i) {
      names.push_back(list[i].str());
      if (names.back() == oidFieldName) oidNamed = true;
    }
    String subFields = fields_;
    if (!oidNamed) {
      subFields += L", ";
      subFields += oidFieldName.c_str();
    }

    ComPtr<IQueryFilter> filter;
    if (queryFilter_) {
      ComPtr<IClone> clone = Query<IClone>(queryFilter_.get());
      ComPtr<IClone> copy;
      if (clone && SUCCEEDED(clone->Clone(copy.put()))) filter = Query<IQueryFilter>(copy.get());
    } else {
      ZyqCreateInstance(CLSID_QueryFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IQueryFilter,
                        filter.put_void());
    }
    if (!filter) return E_FAIL;
    filter->put_SubFields(BString(subFields));

    ComPtr<ICursor> rows;
    HRESULT hr = S_OK;
    bool ordered = false;
    std::wstring orderBy;
    if (plan.possible && !OrderByClause(plan, names, &orderBy)) plan.possible = false;
    if (plan.possible) {
      // The store orders the rows; a search it refuses leaves the sort to memory, with the filter
      // as it was before the ORDER BY clause went in.
      ComPtr<IQueryFilterDefinition> definition = Query<IQueryFilterDefinition>(filter.get());
      BString postfix;
      if (definition) definition->get_PostfixClause(&postfix);
      if (definition && SUCCEEDED(definition->put_PostfixClause(BString(orderBy.c_str())))) {
        if (selectionSet_) {
          hr = selectionSet_->Search(filter.get(), VARIANT_TRUE, rows.put());
        } else {
          hr = table_->Search(filter.get(), VARIANT_TRUE, rows.put());
        }
        ordered = SUCCEEDED(hr) && rows;
        if (!ordered) {
          rows.reset();
          definition->put_PostfixClause(postfix);
        }
      }
    }
    lastSortWasDoneServerSide_ = ordered;

    // In memory, the rows are the selection's, those of a given cursor as it stands (no filter
    // applies to it), or the table's.
    if (!ordered) {
      hr = S_OK;
      if (selectionSet_) {
        hr = selectionSet_->Search(filter.get(), VARIANT_TRUE, rows.put());
      } else if (cursor_) {
        rows = cursor_;
      } else {
        hr = table_->Search(filter.get(), VARIANT_TRUE, rows.put());
      }
      if (hr != S_OK) return hr;
      if (!rows) return E_FAIL;
    }

    ComPtr<IFields> fields;
    if (ordered) {
      rows->get_Fields(fields.put());
    } else if (cursor_ && !selectionSet_) {
      cursor_->get_Fields(fields.put());
    } else {
      tableClass->get_Fields(fields.put());
    }
    if (!fields) return E_FAIL;
    size_t recordLength = 0, idOffset = 0;
    if (FAILED(GetFieldLocations(fields.get(), oidFieldName, &recordLength, &idOffset)))
      return E_FAIL;

    ProgressRange progress(trackCancel, table_.get(), filter.get());
    bool cancelled = false;
    hr = ordered ? CollectOrderedIds(rows.get(), trackCancel, &cancelled)
                 : SortInMemory(rows.get(), recordLength, idOffset, trackCancel, &cancelled);
    if (FAILED(hr)) return hr;
    return cancelled ? E_ABORT : S_OK;
  });
}

HRESULT TableSort::GetFieldLocations(IFields* fields, const std::wstring& oidFieldName,
                                     size_t* recordLength, size_t* idOffset) {
  keys_.clear();
  bool failed = false;
  DelimitedList names(fields_.c_str(), L',', true);
  // An empty fields text names one empty field, which no table has.
  int count = std::max(names.GetCount(), 1);
  for (int i = 0; i < count; ++i) {
    String name = i < names.GetCount() ? names[i] : String(L"");
    SortFieldEntry entry;
    if (FAILED(fields->FindField(BString(name), &entry.fieldIndex)) || entry.fieldIndex < 0)
      failed = true;
    auto ascending = ascending_.find(name.str());
    entry.ascending = ascending == ascending_.end() || ascending->second;
    keys_.push_back(entry);
  }
  if (failed) return E_FAIL;

  LONG oidIndex = -1;
  if (FAILED(fields->FindField(BString(oidFieldName.c_str()), &oidIndex)) || oidIndex < 0)
    return E_FAIL;
  bool oidKey = std::any_of(keys_.begin(), keys_.end(),
                            [&](const SortFieldEntry& e) { return e.fieldIndex == oidIndex; });
  if (!oidKey) {
    SortFieldEntry entry;
    entry.fieldIndex = oidIndex;
    keys_.push_back(entry);
  }
  // Each slot of the field array takes one key: a text naming more fields than the table has is
  // refused rather than laid out past the slots.
  if (static_cast<LONG>(keys_.size()) > slotCount_) return E_FAIL;

  size_t length = 0;
  bool offsetFound = false;
  for (SortFieldEntry& entry : keys_) {
    ComPtr<IField> field;
    if (FAILED(fields->get_Field(entry.fieldIndex, field.put())) || !field) return E_FAIL;
    LONG varType = VT_EMPTY;
    field->get_Length(&entry.length);
    field->get_VarType(&varType);
    entry.varType = static_cast<VARTYPE>(varType);
    if (entry.varType == VT_BSTR) {
      BString fieldName;
      field->get_Name(&fieldName);
      std::wstring own = NameOf(fieldName);
      auto characters = sortCharacters_.find(own);
      if (characters != sortCharacters_.end() && characters->second > 0 &&
          characters->second < entry.length) {
        entry.length = characters->second;
      }
      auto caseSensitive = caseSensitive_.find(own);
      entry.caseSensitive = caseSensitive != caseSensitive_.end() && caseSensitive->second;
      entry.length = std::clamp<LONG>(entry.length, 0, kMaxKeyCharacters);
    }
    entry.width = WidthOf(entry.varType, entry.length);
    if (entry.fieldIndex == oidIndex && !offsetFound) {
      *idOffset = length;
      offsetFound = true;
    }
    length += static_cast<size_t>(entry.width);
    if (length > kMaxRecordLength) return E_FAIL;
  }
  // The object ID is read back from the record, so its key must hold a 32-bit number.
  const SortFieldEntry& oidEntry =
      *std::find_if(keys_.begin(), keys_.end(),
                    [&](const SortFieldEntry& e) { return e.fieldIndex == oidIndex; });
  if (oidEntry.width != 4) return E_FAIL;
  *recordLength = length;
  return S_OK;
}

HRESULT TableSort::PackRow(IRow* row, std::vector<unsigned char>* record) {
  std::fill(record->begin(), record->end(), static_cast<unsigned char>(0));
  unsigned char* out = record->data();
  for (const SortFieldEntry& entry : keys_) {
    VARIANT value;
    VariantInit(&value);
    HRESULT hr = row->get_Value(entry.fieldIndex, &value);
    if (FAILED(hr)) return hr;
    if (value.vt != VT_EMPTY && value.vt != VT_NULL && entry.width > 0) {
      VARIANT typed;
      VariantInit(&typed);
      // A value of another type than the field's is stored as the field's type; one that does
      // not convert leaves the key's bytes zero.
      if (value.vt == entry.varType ||
          SUCCEEDED(VariantChangeType(&typed, &value, 0, entry.varType))) {
        const VARIANT& v = value.vt == entry.varType ? value : typed;
        switch (entry.varType) {
          case VT_I2: std::memcpy(out, &v.iVal, 2); break;
          case VT_BOOL: std::memcpy(out, &v.boolVal, 2); break;
          case VT_I4: std::memcpy(out, &v.lVal, 4); break;
          case VT_R4: std::memcpy(out, &v.fltVal, 4); break;
          case VT_R8: std::memcpy(out, &v.dblVal, 8); break;
          case VT_CY: std::memcpy(out, &v.cyVal, 8); break;
          case VT_DATE: std::memcpy(out, &v.date, 8); break;
          case VT_UI1: std::memcpy(out, &v.bVal, 1); break;
          case VT_BSTR: {
            size_t characters =
                std::min<size_t>(SysStringLen(v.bstrVal), static_cast<size_t>(entry.length));
            for (size_t i = 0; i < characters; ++i) {
              uint32_t ch = static_cast<uint32_t>(v.bstrVal[i]);
              std::memcpy(out + 4 * i, &ch, 4);
            }
            break;
          }
          default: break;
        }
      }
      VariantClear(&typed);
    }
    VariantClear(&value);
    out += entry.width;
  }
  return S_OK;
}

HRESULT TableSort::SortInMemory(ICursor* rows, size_t recordLength, size_t idOffset,
                                ITrackCancel* trackCancel, bool* cancelled) {
  if (compare_) return SortByCallback(rows, recordLength, idOffset, trackCancel, cancelled);
  // Each row's record is encoded at once into a key of the same length. The keys stay in memory up
  // to the in-memory limit; past it they go, each followed by its object ID, to the external sort.
  ActiveKeyLength active(recordLength);
  std::vector<unsigned char> record(recordLength);
  EncodedKeys keys(recordLength);
  std::vector<LONG> ids;
  std::unique_ptr<recordkitlib::ExternalSort> runs;
  std::vector<unsigned char> element(recordLength + sizeof(LONG));
  auto addToRuns = [&](const unsigned char* key, LONG id) {
    std::memcpy(element.data(), key, recordLength);
    std::memcpy(element.data() + recordLength, &id, sizeof id);
    return runs->Add(element.size(), element.data()) >= 0;
  };
  size_t count = 0;
  ComPtr<IRow> row;
  HRESULT hr = rows->NextRow(row.put());
  if (FAILED(hr)) return hr;
  while (hr == S_OK && row) {
    if (FAILED(hr = PackRow(row.get(), &record))) return hr;
    LONG id = Load<LONG>(record.data() + idOffset);
    if (!runs) {
      EncodeRecord(record.data(), keys.Append());
      ids.push_back(id);
      if (keys.Bytes() > inMemoryLimit_) {
        runs = std::make_unique<recordkitlib::ExternalSort>();
        if (runs->Init(&CompareEncodedElements, std::max(inMemoryLimit_, kMinimumMemoryBudget),
                       kMaxMergeRuns) < 0) {
          return E_FAIL;
        }
        bool added = true;
        keys.Drain(
            [&](const unsigned char* key, size_t i) { added = added && addToRuns(key, ids[i]); });
        if (!added) return E_FAIL;
        ids = std::vector<LONG>();
      }
    } else {
      EncodeRecord(record.data(), element.data());
      if (!addToRuns(element.data(), id)) return E_FAIL;
    }
    ++count;
    if (CancelRequested(trackCancel)) {
      *cancelled = true;
      return S_OK;
    }
    hr = rows->NextRow(row.put());
    if (FAILED(hr)) return hr;
  }
  if (!runs) {
    SortEncodedKeys(keys, recordLength, ids);
    return S_OK;
  }
  keys.Clear();
  if (runs->Sort() < 0) return E_FAIL;
  std::vector<LONG> sorted;
  sorted.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    size_t length = 0;
    const void* data = nullptr;
    if (runs->Next(length, data) != 0 || length != element.size() || !data) return E_FAIL;
    sorted.push_back(Load<LONG>(static_cast<const unsigned char*>(data) + recordLength));
  }
  ids_ = std::move(sorted);
  hasResult_ = true;
  return S_OK;
}

void TableSort::SortEncodedKeys(EncodedKeys& keys, size_t keyLength, std::vector<LONG>& ids) {
  const size_t count = ids.size();
  // A byte that is the same in every key never decides an order: only the bytes that vary are
  // compared, the first eight of them packed into one number, the others kept apart as a tail.
  std::vector<unsigned char> varies(keyLength, 0);
  const size_t words = keyLength / 8;
  std::vector<uint64_t> wordVaries(words, 0);
  const unsigned char* first = count > 0 ? keys.At(0) : nullptr;
  for (size_t i = 1; i < count; ++i) {
    const unsigned char* key = keys.At(i);
    for (size_t w = 0; w < words; ++w)
      wordVaries[w] |= Load<uint64_t>(key + 8 * w) ^ Load<uint64_t>(first + 8 * w);
    for (size_t c = 8 * words; c < keyLength; ++c)
      varies[c] |= static_cast<unsigned char>(key[c] ^ first[c]);
  }
  // Each byte of a word holds the differences of the key byte at the same place.
  if (words > 0) std::memcpy(varies.data(), wordVaries.data(), 8 * words);
  std::vector<size_t> columns;
  for (size_t c = 0; c < keyLength; ++c) {
    if (varies[c]) columns.push_back(c);
  }
  const size_t prefixLength = std::min<size_t>(columns.size(), 8);
  const size_t tailLength = columns.size() - prefixLength;
  // The entries carry the ID itself; the keys go as soon as their varying bytes are taken.
  struct Entry {
    uint64_t prefix;
    uint32_t index;
    LONG id;
  };
  std::vector<Entry> entries;
  std::vector<unsigned char> tails;
  entries.reserve(count);
  tails.reserve(count * tailLength);
  keys.Drain([&](const unsigned char* key, size_t i) {
    uint64_t prefix = 0;
    for (size_t j = 0; j < 8; ++j)
      prefix = (prefix << 8) | (j < prefixLength ? key[columns[j]] : 0);
    entries.push_back({prefix, static_cast<uint32_t>(i), ids[i]});
    for (size_t j = 0; j < tailLength; ++j) tails.push_back(key[columns[prefixLength + j]]);
  });
  ids = std::vector<LONG>();
  auto before = [&](const Entry& a, const Entry& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return tailLength > 0 && std::memcmp(tails.data() + a.index * tailLength,
                                         tails.data() + b.index * tailLength, tailLength) < 0;
  };
  // One counting pass distributes the entries by the first two bytes that vary; each bucket is then
  // sorted on its own, small enough to stay in cache.
  constexpr size_t kBuckets = size_t{1} << 16;
  std::vector<size_t> starts(kBuckets + 1, 0);
  for (const Entry& entry : entries) ++starts[(entry.prefix >> 48) + 1];
  for (size_t b = 0; b < kBuckets; ++b) starts[b + 1] += starts[b];
  std::vector<Entry> bucketed(count);
  {
    std::vector<size_t> next(starts.begin(), starts.end() - 1);
    for (const Entry& entry : entries) bucketed[next[entry.prefix >> 48]++] = entry;
  }
  entries = std::vector<Entry>();
  for (size_t b = 0; b < kBuckets; ++b) {
    if (starts[b + 1] - starts[b] > 1)
      std::sort(bucketed.begin() + starts[b], bucketed.begin() + starts[b + 1], before);
  }
  std::vector<LONG> sorted(count);
  for (size_t i = 0; i < count; ++i) sorted[i] = bucketed[i].id;
  ids_ = std::move(sorted);
  hasResult_ = true;
}

HRESULT TableSort::SortByCallback(ICursor* rows, size_t recordLength, size_t idOffset,
                                  ITrackCancel* trackCancel, bool* cancelled) {
  ActiveSort active(this);
  recordkitlib::ExternalSort sorter;
  if (sorter.Init(&CompareElements, std::max(inMemoryLimit_, kMinimumMemoryBudget), kMaxMergeRuns) <
      0) {
    return E_FAIL;
  }
  std::vector<unsigned char> record(recordLength);
  ComPtr<IRow> row;
  HRESULT hr = rows->NextRow(row.put());
  if (FAILED(hr)) return hr;
  size_t count = 0;
  while (hr == S_OK && row) {
    if (FAILED(hr = PackRow(row.get(), &record))) return hr;
    if (sorter.Add(record.size(), record.data()) < 0) return E_FAIL;
    ++count;
    if (CancelRequested(trackCancel)) {
      *cancelled = true;
      return S_OK;
    }
    hr = rows->NextRow(row.put());
    if (FAILED(hr)) return hr;
  }
  if (sorter.Sort() < 0) return E_FAIL;
  std::vector<LONG> ids;
  ids.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    size_t length = 0;
    const void* data = nullptr;
    if (sorter.Next(length, data) != 0 || length != recordLength || !data) return E_FAIL;
    ids.push_back(Load<LONG>(static_cast<const unsigned char*>(data) + idOffset));
  }
  ids_ = std::move(ids);
  hasResult_ = true;
  return S_OK;
}

HRESULT TableSort::CollectOrderedIds(ICursor* rows, ITrackCancel* trackCancel, bool* cancelled) {
  // The IDs gathered so far stay when the walk fails or is cancelled.
  hasResult_ = true;
  return Guarded(
      [&] {
        ComPtr<IRow> row;
        for (;;) {
          HRESULT hr = rows->NextRow(row.put());
          if (FAILED(hr)) return hr;
          if (hr != S_OK || !row) return S_OK;
          if (CancelRequested(trackCancel)) {
            *cancelled = true;
            return S_OK;
          }
          if (ids_.size() == ids_.capacity()) ids_.reserve(ids_.size() + kIdBlock);
          LONG oid = -1;
          if (FAILED(hr = row->get_OID(&oid))) return hr;
          ids_.push_back(oid);
        }
      },
      OnException<HRESULT>{E_FAIL});
}

// ---- comparison ----

void TableSort::GetVariant(const SortFieldEntry& entry, const unsigned char* bytes,
                           VARIANT* value) {
  VariantInit(value);
  value->vt = entry.varType;
  switch (entry.varType) {
    case VT_I2: value->iVal = Load<SHORT>(bytes); break;
    case VT_BOOL: value->boolVal = Load<VARIANT_BOOL>(bytes); break;
    case VT_I4: value->lVal = Load<LONG>(bytes); break;
    case VT_R4: value->fltVal = Load<float>(bytes); break;
    case VT_R8: value->dblVal = Load<double>(bytes); break;
    case VT_CY: value->cyVal = Load<CY>(bytes); break;
    case VT_DATE: value->date = Load<DATE>(bytes); break;
    case VT_UI1: value->bVal = bytes[0]; break;
    case VT_BSTR: {
      std::wstring text(static_cast<size_t>(entry.length), L'\0');
      for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<wchar_t>(Load<uint32_t>(bytes + 4 * i));
      value->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
      if (!value->bstrVal) value->vt = VT_EMPTY;
      break;
    }
    default: value->vt = VT_EMPTY; break;
  }
}

int TableSort::CompareKey(size_t key, const SortFieldEntry& entry, const unsigned char* a,
                          const unsigned char* b) {
  if (compare_) {
    VARIANT first, second;
    GetVariant(entry, a, &first);
    GetVariant(entry, b, &second);
    LONG verdict = 2;
    compare_->Compare(first, second, entry.fieldIndex, static_cast<LONG>(key), &verdict);
    VariantClear(&first);
    VariantClear(&second);
    if (verdict != 2) return verdict < 0 ? -1 : (verdict > 0 ? 1 : 0);
  }
  switch (entry.varType) {
    case VT_I2:
    case VT_BOOL: return Order(Load<int16_t>(a), Load<int16_t>(b));
    case VT_I4: return Order(Load<int32_t>(a), Load<int32_t>(b));
    case VT_CY: return Order(Load<int64_t>(a), Load<int64_t>(b));
    case VT_UI1: return Order(a[0], b[0]);
    case VT_R4: return OrderFloating(Load<float>(a), Load<float>(b));
    case VT_R8:
    case VT_DATE: return OrderFloating(Load<double>(a), Load<double>(b));
    case VT_BSTR: {
      wchar_t textA[kMaxKeyCharacters + 1], textB[kMaxKeyCharacters + 1];
      size_t length = static_cast<size_t>(entry.length);
      for (size_t i = 0; i < length; ++i) {
        textA[i] = static_cast<wchar_t>(Load<uint32_t>(a + 4 * i));
        textB[i] = static_cast<wchar_t>(Load<uint32_t>(b + 4 * i));
      }
      textA[length] = textB[length] = L'\0';
      int result = entry.caseSensitive ? std::wcsncmp(textA, textB, length)
                                       : _wcsnicmp(textA, textB, length);
      return result < 0 ? -1 : (result > 0 ? 1 : 0);
    }
    default: return 0;
  }
}

int TableSort::CompareRecords(const unsigned char* a, const unsigned char* b) {
  size_t offset = 0;
  for (size_t key = 0; key < keys_.size(); ++key) {
    const SortFieldEntry& entry = keys_[key];
    int result = CompareKey(key, entry, a + offset, b + offset);
    if (result != 0) return entry.ascending ? result : -result;
    offset += static_cast<size_t>(entry.width);
  }
  return 0;
}

void TableSort::EncodeRecord(const unsigned char* record, unsigned char* key) const {
  for (const SortFieldEntry& entry : keys_) {
    const size_t width = static_cast<size_t>(entry.width);
    switch (entry.varType) {
      case VT_I2:
      case VT_BOOL: StoreBigEndian(key, SignFlipped(Load<uint16_t>(record))); break;
      case VT_I4: StoreBigEndian(key, SignFlipped(Load<uint32_t>(record))); break;
      case VT_CY: StoreBigEndian(key, SignFlipped(Load<uint64_t>(record))); break;
      case VT_UI1: key[0] = record[0]; break;
      case VT_R4: StoreBigEndian(key, FloatingKey<float, uint32_t>(Load<float>(record))); break;
      case VT_R8:
      case VT_DATE: StoreBigEndian(key, FloatingKey<double, uint64_t>(Load<double>(record))); break;
      case VT_BSTR: {
        // As wcsncmp (signed characters) or _wcsnicmp (folded, unsigned) compare: the characters
        // from the first end of text on count as the end of text.
        bool ended = false;
        for (size_t i = 0; i < static_cast<size_t>(entry.length); ++i) {
          uint32_t ch = ended ? 0 : Load<uint32_t>(record + 4 * i);
          uint32_t value = entry.caseSensitive ? SignFlipped(ch) : Folded(ch);
          ended = entry.caseSensitive ? ch == 0 : value == 0;
          StoreBigEndian(key + 4 * i, value);
        }
        break;
      }
      default: std::memset(key, 0, width); break;
    }
    if (!entry.ascending) {
      for (size_t i = 0; i < width; ++i) key[i] = static_cast<unsigned char>(~key[i]);
    }
    record += width;
    key += width;
  }
}

}  // namespace recordkit
