#include <pagestore/mt_index.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include <platform/guarded.h>

#include <pagestore/file_io.h>
#include <recordkitlib/external_sort.h>

#include "mt_bulk_keys.h"
#include "mt_sort_compare.h"
#include "mt_text.h"

namespace pagestore {

namespace {

constexpr int kSortRuns = 1024;
// NaN keys have no place in the comparison's order, so where they end up depends on where the
// external sort cuts its runs: entries with a NaN key are sorted with the runs of this many bytes
// that every bulk load once used, and come out as they always have.
constexpr size_t kNaNSortBudget = 4194304;
constexpr size_t kTextRecord = 165;  // value and 161 bytes of multibyte text

using mtsort::CompareLeadingInt;
using mtsort::NumericCompare;

int CompareStringW(const recordkitlib::ExternalSort::SortElement* a,
                   const recordkitlib::ExternalSort::SortElement* b) {
  int c = std::strncmp(static_cast<const char*>(a->data) + 4, static_cast<const char*>(b->data) + 4,
                       161);
  return c != 0 ? (c > 0) - (c < 0) : CompareLeadingInt(a, b);
}
int CompareWString(const recordkitlib::ExternalSort::SortElement* a,
                   const recordkitlib::ExternalSort::SortElement* b) {
  // Records are not aligned for wchar_t: compare character by character through copies.
  const uint8_t* p = static_cast<const uint8_t*>(a->data) + 4;
  const uint8_t* q = static_cast<const uint8_t*>(b->data) + 4;
  size_t na = (a->length - 4) / sizeof(wchar_t), nb = (b->length - 4) / sizeof(wchar_t);
  for (size_t i = 0; i < 161; ++i) {
    wchar_t x = 0, y = 0;
    if (i < na) std::memcpy(&x, p + i * sizeof(wchar_t), sizeof x);
    if (i < nb) std::memcpy(&y, q + i * sizeof(wchar_t), sizeof y);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) break;
  }
  return CompareLeadingInt(a, b);
}

recordkitlib::ExternalSort::CompareFunction CompareFor(MTDataType kind) {
  switch (kind) {
    case MTDataTypeString: return CompareStringW;
    case MTDataTypeWString: return CompareWString;
    case MTDataTypeShort: return NumericCompare<int16_t>;
    case MTDataTypeLong: return NumericCompare<int32_t>;
    case MTDataTypeInt64: return NumericCompare<int64_t>;
    case MTDataTypeFloat: return NumericCompare<float>;
    case MTDataTypeDouble:
    case MTDataTypeDate:
    case MTDataTypeDateNumber:
    case MTDataTypeDateText: return NumericCompare<double>;
    default: return nullptr;
  }
}

// A path for the C library, in the process's encoding (UTF-8).
std::string Narrow(const std::wstring& path) {
  std::string out(path.size() * 4 + 1, '\0');
  out.resize(mttext::ToCodePage(65001, path.c_str(), reinterpret_cast<uint8_t*>(out.data()),
                                out.size() - 1));
  return out;
}

}  // namespace

HRESULT MTIndex::StartBulkLoad(int32_t) {
  recordkitlib::ExternalSort::CompareFunction compare = CompareFor(kind_);
  if (!compare) return E_UNEXPECTED;
  sort_.reset();
  bulkKeys_.reset();
  return Guarded(
      [&] {
        sort_ = std::make_unique<recordkitlib::ExternalSort>();
        if (sort_->Init(compare, bulkBudget_, kSortRuns) < 0) {
          sort_.reset();
          return E_FAIL;
        }
        if (MTBulkKeys::Holds(kind_)) bulkKeys_ = std::make_unique<MTBulkKeys>(kind_);
        bulk_ = true;
        return S_OK;
      },
      OnException<HRESULT>{E_OUTOFMEMORY});
}

HRESULT MTIndex::MoveBulkKeysToSort() {
  if (!bulkKeys_) return S_OK;
  uint8_t record[MTBulkKeys::kLongestRecord];
  for (size_t i = 0; i < bulkKeys_->Count(); ++i) {
    const size_t length = bulkKeys_->Record(i, record);
    if (sort_->Add(length, record) < 0) return E_FAIL;
  }
  bulkKeys_.reset();
  return S_OK;
}

HRESULT MTIndex::BulkInsert(const MTKey& key, int32_t value) {
  if (!sort_ || kind_ == MTDataTypeNone) return E_UNEXPECTED;
  uint8_t record[4 + (MTKey::kMaxText / 2 + 1) * sizeof(wchar_t) + kTextRecord];
  // Numeric records take 8 or 12 bytes; text records are cleared below.
  std::memset(record, 0, MTBulkKeys::kLongestRecord);
  std::memcpy(record, &value, 4);
  size_t size = 8;
  switch (kind_) {
    case MTDataTypeString: {
      std::memset(record + 4, 0, kTextRecord - 4);
      if (!key.Text()) return E_INVALIDARG;
      // UTF-8 keeps the order of the characters in the order of the bytes.
      size_t n = mttext::ToCodePage(65001, key.Text(), record + 4, 160);
      record[4 + n] = 0;
      size = kTextRecord;
      break;
    }
    case MTDataTypeWString: {
      if (!key.Text()) return E_INVALIDARG;
      size_t chars = static_cast<size_t>(keyLength_ / 2);
      std::memset(record + 4, 0, 4 * chars + 4);
      size_t n = 0;
      for (; n < chars && key.Text()[n]; ++n)
        std::memcpy(record + 4 + n * sizeof(wchar_t), &key.Text()[n], sizeof(wchar_t));
      size = 4 * chars + 8;
      break;
    }
    case MTDataTypeShort: {
      int16_t v = static_cast<int16_t>(key.Number());
      std::memcpy(record + 4, &v, 2);
      break;
    }
    case MTDataTypeLong: {
      int32_t v = key.Kind() == MTDataTypeLong ? key.Long() : static_cast<int32_t>(key.Number());
      std::memcpy(record + 4, &v, 4);
      break;
    }
    case MTDataTypeFloat: {
      float v = static_cast<float>(key.Number());
      std::memcpy(record + 4, &v, 4);
      break;
    }
    case MTDataTypeInt64: {
      int64_t v = key.Kind() == MTDataTypeInt64 ? key.Int64() : static_cast<int64_t>(key.Number());
      std::memcpy(record + 4, &v, 8);
      size = 12;
      break;
    }
    default: {
      double v = key.Number();
      std::memcpy(record + 4, &v, 8);
      size = 12;
      break;
    }
  }
  if (bulkKeys_) {
    // Held in memory while the entries fit the budget; beyond it they all go to the external
    // sort, which spills runs of about the budget's size.
    if (bulkKeys_->Bytes() + 2 * MTBulkKeys::kLongestRecord <= bulkBudget_) {
      return Guarded([&] {
        bulkKeys_->Add(record);
        return S_OK;
      });
    }
    const HRESULT hr = MoveBulkKeysToSort();
    if (FAILED(hr)) return hr;
  }
  return sort_->Add(size, record) < 0 ? E_FAIL : S_OK;
}

// Turns a sort record back into a key of the index's kind.
static void DecodeRecord(MTDataType kind, const uint8_t* data, size_t length, MTKey& key,
                         int32_t& value, std::vector<wchar_t>& text) {
  std::memcpy(&value, data, 4);
  switch (kind) {
    case MTDataTypeString: {
      size_t bytes = std::min<size_t>(161, length - 4);
      bytes = std::find(data + 4, data + 4 + bytes, 0) - (data + 4);
      text.assign(MTKey::kMaxText + 1, 0);
      size_t n = mttext::FromCodePage(65001, data + 4, bytes, text.data(), MTKey::kMaxText);
      text[n] = 0;
      key.SetString(text.data(), true);
      break;
    }
    case MTDataTypeWString: {
      size_t chars = (length - 4) / sizeof(wchar_t);
      text.assign(chars + 1, 0);
      std::memcpy(text.data(), data + 4, chars * sizeof(wchar_t));
      text[chars] = 0;
      key.SetString(text.data(), true);
      break;
    }
    case MTDataTypeShort: {
      int16_t v;
      std::memcpy(&v, data + 4, 2);
      key.SetShort(v);
      break;
    }
    case MTDataTypeLong: {
      int32_t v;
      std::memcpy(&v, data + 4, 4);
      key.SetLong(v);
      break;
    }
    case MTDataTypeFloat: {
      float v;
      std::memcpy(&v, data + 4, 4);
      key.SetFloat(v);
      break;
    }
    case MTDataTypeInt64: {
      int64_t v;
      std::memcpy(&v, data + 4, 8);
      key.SetInt64(v);
      break;
    }
    default: {
      double v;
      std::memcpy(&v, data + 4, 8);
      key.SetDate(v);
      break;
    }
  }
}

HRESULT MTIndex::FinishBulkLoad(bool keepExisting) {
  if (!bulk_ || !sort_ || !file_) return E_UNEXPECTED;
  HRESULT hr;
  if (keepExisting && depth_ > 0) {
    MTSearch s;
    hr = SearchFirst(s);
    if (FAILED(hr)) return hr;
    MTKey key;
    int32_t value = 0;
    while (s.IsValid()) {
      hr = s.Next(key, value);
      if (FAILED(hr)) return hr;
      if (hr == S_FALSE) break;
      hr = BulkInsert(key, value);
      if (FAILED(hr)) return hr;
    }
  }
  ReleaseNodes();
  if (!file_->SetLength(0)) return E_FAIL;
  int32_t last = GetStartBlockForBulkLoad() - 1;
  ResetEntryCount();
  // Entries held in memory are sorted there unless their keys order otherwise under the sort's
  // comparison (NaN, both zeros); then they take the external sort's way.
  if (bulkKeys_ && !bulkKeys_->OrdersAsCompared()) {
    if (bulkKeys_->HasNaN()) {
      auto runs = std::make_unique<recordkitlib::ExternalSort>();
      if (runs->Init(CompareFor(kind_), kNaNSortBudget, kSortRuns) < 0) return E_FAIL;
      sort_ = std::move(runs);
    }
    hr = MoveBulkKeysToSort();
    if (FAILED(hr)) return hr;
  }
  if (bulkKeys_) {
    hr = Guarded([&] {
      bulkKeys_->Sort();
      return S_OK;
    });
    if (FAILED(hr)) return hr;
  } else if (sort_->Sort() < 0) {
    return E_FAIL;
  }
  size_t held = 0;
  uint8_t heldRecord[MTBulkKeys::kLongestRecord];
  auto nextEntry = [&](size_t& length, const void*& data) {
    if (!bulkKeys_) return sort_->Next(length, data) == 0;
    if (held >= bulkKeys_->Count()) return false;
    length = bulkKeys_->Record(held++, heldRecord);
    data = heldRecord;
    return true;
  };
  levels_[0] = std::make_unique<MTNode>(*this);
  MTNode* builder = GetScratchNode();
  if (!builder || FAILED(levels_[0]->CreateNode())) return E_OUTOFMEMORY;
  auto writeAs = [&](MTNode& node, int32_t brother) {
    node.block = last + 1;
    node.SetBrother(brother);
    node.clean = false;
    HRESULT r = node.Commit();
    ++last;
    return r;
  };
  // Leaves, full but the last.
  int32_t firstOfLevel = last + 1;
  size_t length = 0;
  const void* data = nullptr;
  MTKey key;
  std::vector<wchar_t> text;
  int32_t entries = 0;
  while (nextEntry(length, data)) {
    if (builder->Count() >= maxKeys_) {
      hr = writeAs(*builder, last + 2);
      if (FAILED(hr)) return hr;
      builder->Clear();
    }
    int32_t value = 0;
    DecodeRecord(kind_, static_cast<const uint8_t*>(data), length, key, value, text);
    builder->Insert(builder->Count(), key, value);
    IncrementEntryCount();
    ++entries;
  }
  hr = writeAs(*builder, 0);
  if (FAILED(hr)) return hr;
  ReleaseScratchNode();
  sort_.reset();
  bulkKeys_.reset();
  depth_ = 1;
  // Upper levels, bottom up, until one node remains.
  int32_t lastOfLevel = last;
  MTNode* upper = levels_[0].get();
  MTNode child(*this);
  while (lastOfLevel > firstOfLevel) {
    upper->Clear();
    upper->block = -1;
    upper->SetFirstChild(firstOfLevel);
    ++depth_;
    if (depth_ > kMaxLevels) return E_FAIL;
    for (int32_t c = firstOfLevel; c < lastOfLevel; ++c) {
      if (upper->Count() >= maxKeys_) {
        hr = writeAs(*upper, last + 2);
        if (FAILED(hr)) return hr;
        upper->Clear();
        upper->SetFirstChild(c);
      }
      hr = child.ReadNode(c);
      if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
      if (child.Count() == 0) return E_FAIL;
      child.GetKey(child.Count() - 1, key);
      upper->Insert(upper->Count(), key, c + 1);
    }
    if (upper->Count() > 0) {
      hr = writeAs(*upper, 0);
      if (FAILED(hr)) return hr;
    }
    firstOfLevel = lastOfLevel + 1;
    lastOfLevel = last;
  }
  hr = PostBulkLoad();
  if (FAILED(hr)) return hr;
  hr = SetupCache();
  if (FAILED(hr)) return hr;
  bulk_ = false;
  return S_OK;
}

bool MTIndex::Validate() { return ValidateTree(); }

namespace {

// Checks the subtree of `node` at `level`; hands back its last key. Reads children into their
// own node objects so that the check never disturbs the level cache. In a sound tree a node is
// reached from its parent and at most once more through each level above it (a parent's last
// child may be the next parent's first), so more visits than the file's nodes times the levels
// mean that links loop.
bool ValidateNode(MTIndex& index, MTNode& node, int32_t level, int64_t blocks, int32_t minKeys,
                  MTKey& lastKey, bool& hasLast, int64_t& visits) {
  if (++visits > (blocks + 1) * MTIndex::kMaxLevels) return false;
  int32_t n = node.Count();
  if (node.Brother() != 0 && n < minKeys) return false;
  if (node.IsLeaf()) {
    for (int32_t i = 1; i < n; ++i) {
      MTKey previous;
      node.GetKey(i - 1, previous);
      if (node.ComparePair(i, previous, node.Value(i - 1)) <= 0) return false;
    }
  } else {
    if (level + 1 >= MTIndex::kMaxLevels) return false;
    int32_t c = node.FirstChild();
    if (c == node.block || c > blocks || c <= 0) return false;
    MTNode child(index);
    MTKey childLast;
    bool childHas = false;
    if (child.ReadNode(c) != S_OK) return false;
    if (!ValidateNode(index, child, level + 1, blocks, minKeys, childLast, childHas, visits))
      return false;
    int32_t expected = child.Brother();
    for (int32_t i = 0; i < n; ++i) {
      int32_t right = node.Value(i);
      if (right != expected) return false;
      if (right == 0) {
        if (i != n - 1) return false;
        continue;
      }
      if (right == node.block || right > blocks || right < 0) return false;
      MTKey key;
      node.GetKey(i, key);
      if (i > 0 && node.Compare(i - 1, key) > 0) return false;
      if (!childHas || node.Compare(i, childLast) != 0) return false;
      if (child.ReadNode(right) != S_OK) return false;
      childHas = false;
      if (!ValidateNode(index, child, level + 1, blocks, minKeys, childLast, childHas, visits))
        return false;
      expected = child.Brother();
    }
  }
  hasLast = n > 0;
  if (hasLast) node.GetKey(n - 1, lastKey);
  return true;
}

}  // namespace

bool MTIndex::ValidateTree() {
  if (!file_ || !levels_[0] || levels_[0]->block <= 0) return false;
  if (FAILED(levels_[0]->Commit())) return false;
  MTNode root(*this);
  if (root.ReadNode(levels_[0]->block) != S_OK) return false;
  MTKey last;
  bool has = false;
  int64_t visits = 0;
  return ValidateNode(*this, root, 0, Size() / nodeSize_, minKeys_, last, has, visits);
}

void MTIndex::Trace(wchar_t operation, const MTKey& key, int32_t value) {
  if (!trace_ || kind_ == MTDataTypeNone) return;
  if (!traceFile_) {
    traceFile_ = std::fopen(Narrow(tracePath_).c_str(), "a+");
    if (!traceFile_) return;
  }
  wchar_t line[400];
  switch (kind_) {
    case MTDataTypeString:
    case MTDataTypeWString:
      std::swprintf(line, 400, L"%lc,%ls,%d\n", operation, key.Text() ? key.Text() : L"", value);
      break;
    case MTDataTypeShort:
      std::swprintf(line, 400, L"%lc,%hd,%d\n", operation, static_cast<int16_t>(key.Number()),
                    value);
      break;
    case MTDataTypeLong:
      std::swprintf(line, 400, L"%lc,%d,%d\n", operation,
                    key.Kind() == MTDataTypeLong ? key.Long() : static_cast<int32_t>(key.Number()),
                    value);
      break;
    case MTDataTypeInt64:
      std::swprintf(line, 400, L"%lc,%lld,%d\n", operation,
                    static_cast<long long>(key.Kind() == MTDataTypeInt64
                                               ? key.Int64()
                                               : static_cast<int64_t>(key.Number())),
                    value);
      break;
    default: std::swprintf(line, 400, L"%lc,%.15g,%d\n", operation, key.Number(), value); break;
  }
  // The trace file is plain text in the process's multibyte encoding.
  uint8_t bytes[1600];
  size_t n = mttext::ToCodePage(65001, line, bytes, sizeof bytes);
  std::fwrite(bytes, 1, n, traceFile_);
  std::fflush(traceFile_);
}

HRESULT MTIndex::ReplayTrace(const wchar_t* path) {
  if (!path) return E_INVALIDARG;
  bool saved = trace_;
  trace_ = false;
  FILE* in = std::fopen(Narrow(path).c_str(), "r");
  if (!in) {
    trace_ = saved;
    return E_FAIL;
  }
  HRESULT result = S_OK;
  char raw[4100];
  while (std::fgets(raw, sizeof raw, in)) {
    size_t rawLength = std::strlen(raw);
    std::vector<wchar_t> wide(rawLength + 1, 0);
    size_t n = mttext::FromCodePage(65001, reinterpret_cast<const uint8_t*>(raw), rawLength,
                                    wide.data(), rawLength);
    std::wstring line(wide.data(), n);
    while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r')) line.pop_back();
    if (line.empty()) continue;
    // operation, key, value: the key may itself hold commas, so the value is the last field.
    size_t first = line.find(L',');
    size_t lastComma = line.rfind(L',');
    if (first == std::wstring::npos || lastComma == first) {
      result = E_UNEXPECTED;
      break;
    }
    wchar_t op = line[0];
    std::wstring keyText = line.substr(first + 1, lastComma - first - 1);
    int32_t value = static_cast<int32_t>(std::wcstol(line.c_str() + lastComma + 1, nullptr, 10));
    MTKey key;
    switch (kind_) {
      case MTDataTypeString:
      case MTDataTypeWString: key.SetString(keyText.c_str(), true); break;
      case MTDataTypeShort:
        key.SetShort(static_cast<int16_t>(std::wcstol(keyText.c_str(), nullptr, 10)));
        break;
      case MTDataTypeLong:
        key.SetLong(static_cast<int32_t>(std::wcstol(keyText.c_str(), nullptr, 10)));
        break;
      case MTDataTypeInt64: key.SetInt64(std::wcstoll(keyText.c_str(), nullptr, 10)); break;
      case MTDataTypeFloat:
        key.SetFloat(static_cast<float>(std::wcstod(keyText.c_str(), nullptr)));
        break;
      case MTDataTypeDouble:
      case MTDataTypeDate:
      case MTDataTypeDateNumber:
      case MTDataTypeDateText: key.SetDouble(std::wcstod(keyText.c_str(), nullptr)); break;
      default: result = E_UNEXPECTED; break;
    }
    if (FAILED(result)) break;
    HRESULT hr;
    if (op == L'B') {
      hr = bulk_ ? S_OK : StartBulkLoad(0);
      if (SUCCEEDED(hr)) hr = Insert(key, value);
    } else if (op == L'I' || op == L'D') {
      hr = bulk_ ? FinishBulkLoad(false) : S_OK;
      if (SUCCEEDED(hr)) hr = op == L'I' ? Insert(key, value) : Delete(key, value);
    } else {
      hr = E_UNEXPECTED;
    }
    if (FAILED(hr)) {
      result = hr;
      break;
    }
  }
  std::fclose(in);
  if (SUCCEEDED(result) && bulk_) result = FinishBulkLoad(false);
  trace_ = saved;
  return result;
}

}  // namespace pagestore
