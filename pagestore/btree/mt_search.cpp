#include <pagestore/mt_index.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <vector>

#include <recordkitlib/rec_num_set.h>
#include <recordkitlib/sql_parse.h>

namespace pagestore {

// Brother walks are bounded by the number of blocks, so that a damaged chain cannot loop.
#define OVIX_STEP_GUARD(steps, index) \
  if (++(steps) > (index).Size() / (index).NodeSize() + 1) return E_FAIL

HRESULT MTIndex::DoSearchFirst(int32_t& leafLevel) {
  for (int32_t level = 0;; ++level) {
    MTNode* n = Level(level);
    if (!n) return E_FAIL;
    n->pos = 0;
    if (n->IsLeaf()) {
      leafLevel = level;
      return S_OK;
    }
    if (level + 1 >= kMaxLevels) return E_FAIL;
    HRESULT hr = ReadNode(level + 1, n->FirstChild());
    if (FAILED(hr)) return hr;
  }
}

HRESULT MTIndex::DoSearchKey(const MTKey& key, bool first) {
  int32_t level = 0;
  MTNode* n = Level(0);
  if (!n) return E_UNEXPECTED;
  while (!n->IsLeaf()) {
    int32_t count = n->Count();
    int32_t child;
    if (count == 0 || n->Compare(0, key) > 0) {
      n->pos = 0;
      child = n->FirstChild();
    } else if (n->Compare(count - 1, key) < 0) {
      n->pos = count;
      child = n->Value(count - 1);
      if (child == 0) child = n->ChildLeftOf(count - 1);
    } else if (first) {
      n->pos = n->FindFirst(key);
      child = n->ChildLeftOf(n->pos);
    } else {
      int32_t p = n->FindLast(key);
      n->pos = p + 1;
      child = n->Value(p);
    }
    if (level + 1 >= kMaxLevels) return E_FAIL;
    HRESULT hr = ReadNode(level + 1, child);
    if (FAILED(hr)) return hr;
    n = Level(++level);
  }
  if (level + 1 != depth_) depth_ = level + 1;
  int64_t steps = 0;
  while (n->Brother() != 0 && (n->Count() == 0 || n->Compare(n->Count() - 1, key) < 0)) {
    OVIX_STEP_GUARD(steps, *this);
    HRESULT hr = n->ReadNode(n->Brother());
    if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
  }
  if (first) {
    n->pos = n->FindFirst(key);
  } else {
    n->pos = n->FindLast(key) + 1;
    if (n->pos >= n->Count() && n->Brother() != 0) {
      HRESULT hr = n->ReadNode(n->Brother());
      if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
    }
  }
  return n->pos >= n->Count() ? 1 : 0;
}

HRESULT MTIndex::Search(const MTKey& key, bool first, MTSearch& search) {
  search.valid_ = false;
  search.index_ = this;
  search.steps_ = 0;
  if (!file_ || depth_ == 0) return E_UNEXPECTED;
  HRESULT hr = DoSearchKey(key, first);
  if (FAILED(hr)) return hr;
  search.node_ = Level(depth_ - 1);
  search.valid_ = hr == 0;
  return hr;
}

HRESULT MTIndex::SearchFirst(MTSearch& search) {
  search.valid_ = false;
  search.index_ = this;
  search.steps_ = 0;
  if (!file_ || depth_ == 0) return E_UNEXPECTED;
  int32_t leaf = 0;
  HRESULT hr = DoSearchFirst(leaf);
  if (FAILED(hr)) return hr;
  search.node_ = Level(leaf);
  search.valid_ = search.node_->Count() > 0;
  return search.valid_ ? 0 : 1;
}

HRESULT MTIndex::SearchKeyValue(const MTKey& key, int32_t value) {
  HRESULT hr = DoSearchKey(key, true);
  if (FAILED(hr)) return hr;
  MTNode* n = Level(depth_ - 1);
  // Equal keys may run over several leaves: walk right to the pair or its insertion point.
  int64_t steps = 0;
  while (true) {
    int32_t p;
    if (n->FindExact(key, value, p)) {
      n->pos = p;
      return 0;
    }
    n->pos = p;
    if (p < n->Count() || n->Brother() == 0) return 1;
    // The pair is above every entry here; it belongs further right only when the next leaf
    // starts below it.
    MTNode* probe = GetScratchNode();
    if (!probe) return E_UNEXPECTED;
    hr = probe->ReadNode(n->Brother());
    bool further = hr == S_OK && probe->Count() > 0 && probe->ComparePair(0, key, value) <= 0;
    ReleaseScratchNode();
    if (FAILED(hr)) return hr;
    if (!further) return 1;
    OVIX_STEP_GUARD(steps, *this);
    hr = n->ReadNode(n->Brother());
    if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
  }
}

HRESULT MTIndex::GetMinKey(MTKey& key) {
  if (truncated_) return E_FAIL;
  if (IsEmpty()) return S_FALSE;
  int32_t leaf = 0;
  HRESULT hr = DoSearchFirst(leaf);
  if (FAILED(hr)) return hr;
  MTNode* n = Level(leaf);
  if (n->Count() == 0) return S_FALSE;
  n->GetKey(0, key);
  return S_OK;
}

HRESULT MTIndex::GetMaxKey(MTKey& key) {
  if (truncated_) return E_FAIL;
  if (IsEmpty()) return S_FALSE;
  for (int32_t level = 0;; ++level) {
    MTNode* n = Level(level);
    if (n->IsLeaf()) {
      if (n->Count() == 0) return S_FALSE;
      n->GetKey(n->Count() - 1, key);
      return S_OK;
    }
    if (level + 1 >= kMaxLevels) return E_FAIL;
    HRESULT hr = ReadNode(level + 1, n->GetLastIndex());
    if (FAILED(hr)) return hr;
  }
}

HRESULT MTSearch::StepToBrother() {
  if (++steps_ > index_->Size() / index_->NodeSize() + 1) return E_FAIL;
  HRESULT hr = node_->ReadNode(node_->Brother());
  return hr == S_OK ? S_OK : FAILED(hr) ? hr : E_FAIL;
}

HRESULT MTSearch::Next(MTKey& key, int32_t& value) {
  if (!valid_ || !node_ || node_->pos >= node_->Count()) {
    valid_ = false;
    return S_FALSE;
  }
  node_->GetKey(node_->pos, key);
  value = node_->Value(node_->pos);
  // On to the next entry, in the brother when the node is used up.
  HRESULT hr = S_OK;
  ++node_->pos;
  while (hr == S_OK && node_->pos >= node_->Count()) {
    hr = node_->Brother() == 0 ? S_FALSE : StepToBrother();
  }
  if (hr != S_OK) {
    valid_ = false;
    node_->pos = node_->Count();
  }
  return FAILED(hr) ? hr : S_OK;
}

HRESULT MTSearch::ReadToEnd(recordkitlib::RecNumSet* ids) {
  if (!valid_) return S_FALSE;
  MTNode* n = node_;
  while (true) {
    for (; n->pos < n->Count(); ++n->pos)
      if (ids) ids->Add(n->Value(n->pos));
    if (n->Brother() == 0) return S_OK;
    HRESULT hr = StepToBrother();
    if (FAILED(hr)) return hr;
  }
}

HRESULT MTSearch::ReadTo(const MTKey& bound, bool inclusive, recordkitlib::RecNumSet* ids) {
  if (!valid_) return S_FALSE;
  MTNode* n = node_;
  if (n->pos >= n->Count()) {
    if (n->Brother() == 0) return S_OK;
    HRESULT hr = StepToBrother();
    if (FAILED(hr)) return hr;
  }
  while (!n->IsLastNode(bound, inclusive)) {
    for (; n->pos < n->Count(); ++n->pos)
      if (ids) ids->Add(n->Value(n->pos));
    if (n->Brother() == 0) return S_OK;
    HRESULT hr = StepToBrother();
    if (FAILED(hr)) return hr;
  }
  int32_t last = inclusive ? n->FindLast(bound) : n->FindFirst(bound) - 1;
  for (; n->pos <= last; ++n->pos)
    if (ids) ids->Add(n->Value(n->pos));
  return S_OK;
}

HRESULT MTSearch::SkipTo(const MTKey& bound, bool inclusive) {
  if (!valid_) return S_FALSE;
  MTNode* n = node_;
  if (!n->IsLastNode(bound, inclusive)) {
    if (n->Brother() == 0) {
      n->pos = n->Count();
      return S_OK;
    }
    HRESULT hr = index_->DoSearchKey(bound, !inclusive);
    if (FAILED(hr)) return hr;
    node_ = index_->Level(index_->Depth() - 1);
    return S_OK;
  }
  int32_t p = inclusive ? n->FindLast(bound) + 1 : n->FindFirst(bound);
  n->pos = std::max(n->pos, p);
  return S_OK;
}

#undef OVIX_STEP_GUARD

namespace {

HRESULT AsDouble(const VARIANT& v, double& out) {
  switch (v.vt) {
    case VT_I2: out = v.iVal; return S_OK;
    case VT_I4: out = v.lVal; return S_OK;
    case VT_R4: out = v.fltVal; return S_OK;
    case VT_R8: out = v.dblVal; return S_OK;
    case VT_DATE: out = v.date; return S_OK;
    case VT_CY: out = static_cast<double>(v.cyVal.int64); return S_OK;
    case VT_BSTR: {
      if (!v.bstrVal) return DISP_E_TYPEMISMATCH;
      wchar_t* end = nullptr;
      out = std::wcstod(v.bstrVal, &end);
      return end && end != v.bstrVal && *end == 0 ? S_OK : DISP_E_TYPEMISMATCH;
    }
    default: return DISP_E_TYPEMISMATCH;
  }
}

// Sorts the value pointers in place by the index's kind; the first failure of a conversion is
// kept.
HRESULT SortValues(VARIANT** values, int32_t count, MTDataType kind, bool int64AsDouble) {
  HRESULT failure = S_OK;
  bool text = kind == MTDataTypeString || kind == MTDataTypeWString;
  for (int32_t i = 0; i < count; ++i) {
    if (!values[i]) return E_POINTER;
    if (text && values[i]->vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
  }
  auto less = [&](const VARIANT* a, const VARIANT* b) {
    if (text) return std::wcscmp(a->bstrVal ? a->bstrVal : L"", b->bstrVal ? b->bstrVal : L"") < 0;
    if (kind == MTDataTypeInt64 && !int64AsDouble) return a->cyVal.int64 < b->cyVal.int64;
    double x = 0, y = 0;
    HRESULT h1 = AsDouble(*a, x), h2 = AsDouble(*b, y);
    if (FAILED(h1) && SUCCEEDED(failure)) failure = h1;
    if (FAILED(h2) && SUCCEEDED(failure)) failure = h2;
    return x < y;
  };
  std::stable_sort(values, values + count, less);
  return failure;
}

}  // namespace

HRESULT MTIndex::Search(VARIANT** values, int32_t count, ovixSQLPredicates predicate,
                        recordkitlib::RecNumSet* ids) {
  if (bulk_) return E_UNEXPECTED;
  if (!file_ || depth_ == 0) return E_UNEXPECTED;
  if (count <= 0 || !values || !values[0] || values[0]->vt == VT_NULL) {
    switch (predicate) {
      case ovixSQLPredicateEQ:
      case ovixSQLPredicateNotEQ:
      case ovixSQLPredicateLT:
      case ovixSQLPredicateGT:
      case ovixSQLPredicateLE:
      case ovixSQLPredicateGE:
      case ovixSQLPredicateIN:
      case ovixSQLPredicateLIKE: return S_OK;
      default: return E_FAIL;
    }
  }
  MTKey key(*values[0]);
  MTSearch s;
  HRESULT hr = S_OK;
  auto check = [&hr](HRESULT r) {
    if (FAILED(r)) hr = r;
    return SUCCEEDED(r);
  };
  switch (predicate) {
    case ovixSQLPredicateEQ:
      if (check(Search(key, true, s))) check(s.ReadTo(key, true, ids));
      break;
    case ovixSQLPredicateNotEQ:
      if (check(SearchFirst(s)) && check(s.ReadTo(key, false, ids)) && check(s.SkipTo(key, true)))
        check(s.ReadToEnd(ids));
      break;
    case ovixSQLPredicateLT:
      if (check(SearchFirst(s))) check(s.ReadTo(key, false, ids));
      break;
    case ovixSQLPredicateLE:
      if (check(SearchFirst(s))) check(s.ReadTo(key, true, ids));
      break;
    case ovixSQLPredicateGT:
      if (check(Search(key, false, s))) check(s.ReadToEnd(ids));
      break;
    case ovixSQLPredicateGE:
      if (check(Search(key, true, s))) check(s.ReadToEnd(ids));
      break;
    case ovixSQLPredicateBetween:
    case ovixSQLPredicateNotBetween: {
      if (count < 2 || !values[1]) return E_INVALIDARG;
      MTKey upper(*values[1]);
      if (predicate == ovixSQLPredicateBetween) {
        if (check(Search(key, true, s))) check(s.ReadTo(upper, true, ids));
      } else if (check(SearchFirst(s)) && check(s.ReadTo(key, false, ids)) &&
                 check(s.SkipTo(upper, true))) {
        check(s.ReadToEnd(ids));
      }
      break;
    }
    case ovixSQLPredicateIN: {
      if (!check(SortValues(values, count, kind_, false))) break;
      for (int32_t i = 0; i < count && SUCCEEDED(hr); ++i) {
        key.SetVariant(*values[i]);
        if (i == 0 || !s.IsValid()) {
          if (!check(Search(key, true, s))) break;
        } else if (!check(s.SkipTo(key, false))) {
          break;
        }
        check(s.ReadTo(key, true, ids));
      }
      break;
    }
    case ovixSQLPredicateNotIN: {
      if (!check(SortValues(values, count, kind_, true))) break;
      if (!check(SearchFirst(s))) break;
      for (int32_t i = 0; i < count && SUCCEEDED(hr); ++i) {
        key.SetVariant(*values[i]);
        if (check(s.ReadTo(key, false, ids))) check(s.SkipTo(key, true));
      }
      if (SUCCEEDED(hr)) check(s.ReadToEnd(ids));
      break;
    }
    case ovixSQLPredicateLIKE: {
      if (values[0]->vt != VT_BSTR || !values[0]->bstrVal) return E_INVALIDARG;
      std::wstring pattern = values[0]->bstrVal;
      size_t wild = pattern.find_first_of(L"%_");
      if (wild == 0 || pattern.empty()) return E_FAIL;
      std::wstring prefix = wild == std::wstring::npos ? pattern.substr(0, pattern.size() - 1)
                                                       : pattern.substr(0, wild);
      MTKey prefixKey(prefix.c_str(), true);
      if (!check(Search(prefixKey, true, s))) break;
      MTKey entry;
      int32_t value = 0;
      while (s.IsValid() && SUCCEEDED(hr)) {
        if (!check(s.Next(entry, value)) || hr == S_FALSE) break;
        const wchar_t* text = entry.Text() ? entry.Text() : L"";
        if (std::wcsncmp(text, prefix.c_str(), prefix.size()) != 0) break;
        if (truncated_ || recordkitlib::SqlParse::PatternMatch(
                              text, static_cast<int32_t>(std::wcslen(text)), pattern.c_str(),
                              static_cast<int32_t>(pattern.size()), true, 0))
          if (ids) ids->Add(value);
      }
      break;
    }
    default: return E_FAIL;
  }
  if (FAILED(hr)) return hr;
  return truncated_ ? S_FALSE : S_OK;
}

}  // namespace pagestore
