// GridIndexNG: the entries of one row change (insert, delete, update) and the search by envelope.
#include <ids/geodatabase/cursors.h>
#include <ids/geodatabase/id_sets.h>
#include <ids/geometry/geometry.h>
#include <interfaces/geodatabase/cursors.h>
#include <platform/com.h>
#include <platform/com_ptr.h>
#include <platform/errorinfo.h>
#include <platform/guarded.h>
#include <recordkitlib/rec_num_set.h>
#include <recordkitlib/recordkit_util.h>

#include "indexes/grid_index_ng.h"
#include "storage/datafile.h"

namespace folderstore {

HRESULT GridIndexNG::ShapeRect(tagFieldValue* values, WKSEnvelope& rect) const {
  if (!values || shapeField_ < 0) return E_UNEXPECTED;
  const VARIANT& value = values[shapeField_].value;
  if (value.vt == VT_NULL || value.vt == VT_EMPTY) return S_FALSE;
  if ((value.vt != VT_UNKNOWN && value.vt != VT_DISPATCH) || !value.punkVal) return E_INVALIDARG;
  ComPtr<IEnvelope> envelope;
  if (FAILED(value.punkVal->QueryInterface(IID_IEnvelope, envelope.put_void())) || !envelope)
    return E_INVALIDARG;
  if (!ReadRect(envelope.get(), rect)) rect = EmptyEnvelope();
  return S_OK;
}

HRESULT GridIndexNG::TooManyCells() {
  SetErrorInfo(0, nullptr);
  return recordkitlib::RecordkitUtil::ChainError(kGridTooManyCells, IID_ICursor);
}

namespace {

// Calls `visit` for every cell of the range, columns outer and rows inner.
template <class Visit>
void ForEachCell(const GridIndexNG::CellRange& range, Visit&& visit) {
  const uint32_t columns = range.x1 - range.x0 + 1, rows = range.y1 - range.y0 + 1;
  for (uint32_t i = 0; i < columns; ++i) {
    for (uint32_t j = 0; j < rows; ++j) visit(range.x0 + i, range.y0 + j);
  }
}

}  // namespace

void GridIndexNG::InsertCells(int32_t level, const CellRange& range, LONG objectId) {
  ForEachCell(range, [&](uint32_t x, uint32_t y) {
    btree_.Insert(pagestore::MTKey(MakeKey(level, x, y)), objectId);
  });
}

void GridIndexNG::DeleteCells(int32_t level, const CellRange& range, LONG objectId) {
  ForEachCell(range, [&](uint32_t x, uint32_t y) {
    btree_.Delete(pagestore::MTKey(MakeKey(level, x, y)), objectId);
  });
}

HRESULT GridIndexNG::Insert(LONG objectId, tagFieldValue* values) {
  return Guarded([&]() -> HRESULT {
    WKSEnvelope rect{};
    HRESULT hr = ShapeRect(values, rect);
    if (hr != S_OK || unusable_) return FAILED(hr) ? hr : S_OK;
    if (collecting_) return AppendExtent(rect, objectId);
    if ((loadOnly_ && deferredError_ != S_OK) || IsEmbryonic()) return S_OK;
    if (FAILED(hr = OpenIndex(true))) return hr;
    int32_t level = 0;
    CellRange range{};
    if (!LevelOf(rect, level, range)) return S_OK;
    if (OverLimit(range)) {
      if (!loadOnly_) return TooManyCells();
      deferredError_ = kGridTooManyCells;
      return S_OK;
    }
    InsertCells(level, range, objectId);
    return S_OK;
  });
}

HRESULT GridIndexNG::Delete(LONG objectId, tagFieldValue* values) {
  return Guarded([&]() -> HRESULT {
    WKSEnvelope rect{};
    HRESULT hr = ShapeRect(values, rect);
    if (hr != S_OK || IsEmbryonic() || unusable_) return FAILED(hr) ? hr : S_OK;
    if (FAILED(hr = OpenIndex(true))) return hr;
    int32_t level = 0;
    CellRange range{};
    // A range over the limit was never entered: there is nothing of it to delete.
    if (LevelOf(rect, level, range) && !OverLimit(range)) DeleteCells(level, range, objectId);
    return S_OK;
  });
}

HRESULT GridIndexNG::Update(LONG objectId, tagFieldValue* oldValues, tagFieldValue* newValues) {
  return Guarded([&]() -> HRESULT {
    if (IsEmbryonic() || unusable_) return S_OK;
    WKSEnvelope oldRect{}, newRect{};
    HRESULT hr = ShapeRect(oldValues, oldRect);
    if (FAILED(hr)) return hr;
    int32_t oldLevel = 0, newLevel = 0;
    CellRange oldRange{}, newRange{};
    if (hr == S_FALSE || !LevelOf(oldRect, oldLevel, oldRange)) return Insert(objectId, newValues);
    if (FAILED(hr = ShapeRect(newValues, newRect))) return hr;
    if (hr == S_FALSE || !LevelOf(newRect, newLevel, newRange)) return Delete(objectId, oldValues);
    if (oldLevel != newLevel) {
      Delete(objectId, oldValues);
      return Insert(objectId, newValues);
    }
    const bool same = oldRange.x0 == newRange.x0 && oldRange.y0 == newRange.y0 &&
                      oldRange.x1 == newRange.x1 && oldRange.y1 == newRange.y1;
    if (same) return S_OK;
    if (FAILED(hr = OpenIndex(true))) return hr;
    if (OverLimit(newRange)) return TooManyCells();
    if (OverLimit(oldRange)) {
      // The old range was never entered: the new one goes in whole.
      InsertCells(newLevel, newRange, objectId);
      return S_OK;
    }
    // Cells of the old range outside the new lose their key; cells of the new range outside the
    // old gain one. Each range is walked on its own, never the rectangle that holds both, which
    // could span the whole grid for a feature moved far.
    auto inside = [](const CellRange& r, uint32_t x, uint32_t y) {
      return x - r.x0 <= r.x1 - r.x0 && y - r.y0 <= r.y1 - r.y0;
    };
    ForEachCell(oldRange, [&](uint32_t x, uint32_t y) {
      if (!inside(newRange, x, y))
        btree_.Delete(pagestore::MTKey(MakeKey(oldLevel, x, y)), objectId);
    });
    ForEachCell(newRange, [&](uint32_t x, uint32_t y) {
      if (!inside(oldRange, x, y))
        btree_.Insert(pagestore::MTKey(MakeKey(newLevel, x, y)), objectId);
    });
    return S_OK;
  });
}

HRESULT GridIndexNG::Search(IEnvelope* envelope, IFIDSet** result) {
  if (!result) return E_POINTER;
  return Guarded([&]() -> HRESULT {
    if (IsEmbryonic() || unusable_) return E_FAIL;
    HRESULT hr = OpenIndex(false);
    if (FAILED(hr)) return hr;
    if (btree_.IsEmpty()) return S_OK;
    ComPtr<IFIDSet> set;
    if (FAILED(hr = CoCreateInstance(CLSID_FIDSet, nullptr, CLSCTX_INPROC_SERVER, IID_IFIDSet,
                                     set.put_void())) ||
        !set) {
      return FAILED(hr) ? hr : E_FAIL;
    }
    recordkitlib::RecNumSet found;
    WKSEnvelope rect{};
    hr = S_OK;
    if (ReadRect(envelope, rect)) {
      for (int32_t level = 0; level < kLevels && sizes_[level] != 0; ++level) {
        CellRange range{};
        if (!ConvertRect(rect, level, range)) break;
        for (uint32_t x = range.x0;; ++x) {
          VARIANT low{}, high{};
          low.vt = high.vt = VT_CY;
          low.cyVal.int64 = MakeKey(level, x, range.y0);
          high.cyVal.int64 = MakeKey(level, x, range.y1);
          VARIANT* bounds[2] = {&low, &high};
          if (FAILED(hr = btree_.Search(bounds, 2, ovixSQLPredicateBetween, &found))) break;
          if (x == range.x1) break;
        }
        if (FAILED(hr)) break;
      }
    }
    for (int32_t id = found.Next(0); SUCCEEDED(hr) && id > 0; id = found.Next(id)) {
      if (FAILED(set->Add(id))) hr = E_OUTOFMEMORY;
    }
    // A failed search answers no set at all.
    *result = SUCCEEDED(hr) ? set.detach() : nullptr;
    return FAILED(hr) ? hr : S_OK;
  });
}

}  // namespace folderstore
