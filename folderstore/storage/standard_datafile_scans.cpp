// Scans of a table file: the standard part of a scan context with the buffers it borrows, the walk
// to the next row that passes the where clause, the spatial test and the XML query, the reading of
// that row's wanted fields, and the narrowing of the candidate rows through the table's indexes.
#include <cstring>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <ids/geometry/geometry.h>
#include <interfaces/geometry/operators.h>
#include <framework/clone.h>
#include <pagestore/unicode_text.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>
#include <platform/guarded.h>
#include <recordkitlib/sql_node_where.h>
#include <zyqcore/create_instance.h>

#include "storage/index_manager_seam.h"
#include "storage/row_values.h"
#include "storage/scan_context.h"
#include "storage/standard_datafile.h"

namespace folderstore {

namespace {

// The where clause's values of one row, viewed without copies: up to this many on the stack.
constexpr int32_t kStackColumns = 16;

// The intersection of two sets as a new set (`result` takes it).
HRESULT Intersect(IFIDSet* a, IFIDSet* b, IFIDSet** result) {
  ComPtr<IFIDSetOperator> op = QueryAs<IFIDSetOperator>(a);
  if (!op) return E_NOINTERFACE;
  return op->Intersect(b, result);
}

// The 9-character pattern of a relation description: the text between its single quotes when it
// has the form "RELATE(G1, G2, '...')", else the description itself.
BString RelationPattern(BSTR description) {
  if (!description) return BString();
  const wchar_t* open = std::wcschr(description, L'\'');
  const wchar_t* close = open ? std::wcschr(open + 1, L'\'') : nullptr;
  if (!close) return BString(description);
  return BString(std::wstring(open + 1, close).c_str());
}

// A value that only says whether the field holds something.
void PutPresence(VARIANT& value, bool present) {
  VariantClear(&value);
  if (present) {
    value.vt = VT_I4;
    value.lVal = 1;
  } else {
    value.vt = VT_NULL;
  }
}

}  // namespace

HRESULT StandardDatafile::InitializeScanContext(ScanContext& context, LONG* fieldMap) {
  return Guarded([&]() -> HRESULT {
    if (!IsOpen()) return E_UNEXPECTED;
    // A part made earlier gives its buffers back first, so that the new one can borrow them.
    if (context.formatPart) context.formatPart->Release();
    context.formatPart = nullptr;
    auto part = std::make_unique<StandardContext>(workspace_, this, tableName_);
    const int32_t files = recordFiles_.Count();
    part->oldRecords = new IOBuffer*[files]();
    part->ownBuffers = new uint8_t[files];
    part->needed = new uint8_t[files];
    part->fileCount = files;
    for (int32_t i = 0; i < files; ++i) {
      part->needed[i] = 1;
      part->ownBuffers[i] = 1;
      if (i < inputBuffers_.Count() && inputBuffers_.Flag(i) == 0) {
        // The table's own input buffer, lent to one context at a time.
        inputBuffers_.Flag(i) = 1;
        part->oldRecords[i] = &inputBuffers_[i];
        part->ownBuffers[i] = 0;
      } else {
        part->oldRecords[i] = new IOBuffer;
      }
    }
    const bool filter = context.spatialFilter.active != 0;
    const bool wantsShape =
        shapeFieldIndex_ >= 0 && (!fieldMap || fieldMap[shapeFieldIndex_] != -1 || filter);
    if (wantsShape) {
      if (!shapeBufferLent_) {
        shapeBufferLent_ = 1;
        part->shapeBuffer = &shapeBuffer_;
        part->shapeBufferIsOwn = 0;
      } else {
        part->shapeBuffer = new IOBuffer;
        part->shapeBufferIsOwn = 1;
      }
    }
    // With a field map, a record file that holds no field the caller, the where clause or the
    // spatial test reads is not read at all.
    if (fieldMap && files > 1) {
      auto inWhere = [&](LONG field) {
        for (int32_t i = 0; i < context.whereFieldCount; ++i)
          if (context.whereFields[i] == field) return true;
        return false;
      };
      bool mainNeeded = false;
      for (LONG f = 0; f < fieldLocators_.Count(); ++f) {
        const FieldLocator& locator = fieldLocators_[f];
        // The spatial test reads the shape field wherever it lies.
        const bool wanted = fieldMap[f] != -1 || inWhere(f) || f == context.xmlFieldIndex ||
                            (f == shapeFieldIndex_ && filter);
        if (locator.storage != FieldOutOfLine) {
          if (wanted && f != oidFieldIndex_) mainNeeded = true;
          continue;
        }
        const int32_t file = locator.outOfLineIndex;
        if (file <= 0 || file >= files) continue;
        part->needed[file] = wanted ? 1 : 0;
      }
      part->needed[0] = mainNeeded ? 1 : 0;
    }
    context.formatPart = part.release();
    return S_OK;
  });
}

void StandardDatafile::FreeScanContext(StandardContext& context) {
  // Borrowed input buffers go back to the table; the context's own buffers are freed.
  for (LONG i = 0; i < context.fileCount; ++i) {
    if (!context.oldRecords || !context.oldRecords[i]) continue;
    if (context.ownBuffers && context.ownBuffers[i])
      delete context.oldRecords[i];
    else if (i < inputBuffers_.Count() && context.oldRecords[i] == &inputBuffers_[i])
      inputBuffers_.Flag(i) = 0;
    context.oldRecords[i] = nullptr;
    if (context.ownBuffers) context.ownBuffers[i] = 1;
  }
  if (context.shapeBufferIsOwn)
    delete context.shapeBuffer;
  else if (context.shapeBuffer == &shapeBuffer_)
    shapeBufferLent_ = 0;
  context.shapeBuffer = nullptr;
  context.shapeBufferIsOwn = 1;
}

HRESULT StandardDatafile::FindMatchingRow(ScanContext& context) {
  return Guarded([&]() -> HRESULT {
    const LONG last = GetMaxRowID();
    // A negative current object ID is where an ended scan stays.
    if (context.currentObjectId > last || context.currentObjectId < 0) return FGDB_S_END_OF_FILE;
    for (;;) {
      LONG next = -1;
      if (context.candidates) {
        if (context.candidates->Next(&next) != S_OK) next = -1;
      } else if (context.recordSorter) {
        HRESULT hr = context.recordSorter->Next(&next);
        if (FAILED(hr)) next = -1;
      } else {
        next = context.currentObjectId < last ? context.currentObjectId + 1 : -1;
      }
      context.currentObjectId = next;
      if (next == -1) return FGDB_S_END_OF_FILE;
      HRESULT hr = SeekToRow(context);
      if (hr == FGDB_S_RECORD_IS_DELETED) continue;
      if (hr != S_OK) return hr;
      if (context.whereClause && !context.whereClause->IsExtracted()) {
        hr = EvaluateWhereClause(context);
        if (hr == S_FALSE) continue;
        if (FAILED(hr)) return hr;
      }
      if (context.spatialFilter.active) {
        hr = EvaluateSpatialFilter(context);
        if (hr == S_FALSE) continue;
        if (FAILED(hr)) return hr;
      }
      if (context.xpathQuery) {
        if (context.xmlFieldIndex < 0) return E_UNEXPECTED;
        if (FAILED(hr = GetValue(context, context.xmlFieldIndex, context.xmlValue))) return hr;
        bool keep = false;
        if (FAILED(hr = context.xpathQuery->Evaluate(context.xmlValue, keep))) return hr;
        if (!keep) continue;
      }
      return S_OK;
    }
  });
}

HRESULT StandardDatafile::EvaluateWhereClause(ScanContext& context) {
  auto* part = StandardPart(context);
  if (!part || !part->oldRecords || part->fileCount <= 0) return E_UNEXPECTED;
  const int32_t count = context.whereFieldCount;
  if (count != context.whereValues.Count()) return E_UNEXPECTED;
  const IOBuffer* main = part->oldRecords[0];
  const bool hasMain = main && main->used > 0 && main->data;
  for (int32_t i = 0; i < count; ++i) {
    const LONG field = context.whereFields[i];
    // A column of another table keeps what the join machinery put there.
    if (field < 0 || field >= fieldLocators_.Count()) continue;
    VARIANT& value = *context.whereValues[i];
    const FieldLocator& locator = fieldLocators_[field];
    const bool nullBit = !hasMain || IsNullBitSet(fieldLocators_.NullMap(), main->data, field);
    switch (locator.type) {
      case ovixFieldTypeGeometry:
      case ovixFieldTypeBlob: {
        // Only whether the field holds something is offered. A field in a file of its own holds
        // something when the row has a record there: a null value has none.
        bool present = !nullBit;
        if (locator.storage == FieldOutOfLine) {
          const int32_t file = locator.outOfLineIndex;
          const IOBuffer* record =
              file > 0 && file < part->fileCount ? part->oldRecords[file] : nullptr;
          present = record && record->used > 0;
        }
        PutPresence(value, present);
        break;
      }
      case ovixFieldTypeRaster: {
        if (nullBit) {
          PutPresence(value, false);
          break;
        }
        const int64_t end = int64_t{locator.offset} + locator.prefixWidth + locator.length;
        if (locator.offset < 0 || locator.length < 0 || end > main->used) return E_UNEXPECTED;
        const uint8_t* bytes = main->data + locator.offset + locator.prefixWidth;
        if (rasterType_ == RasterManaged) {
          if (locator.length < 4) return E_UNEXPECTED;
          int32_t id = 0;
          std::memcpy(&id, bytes, 4);
          VariantClear(&value);
          value.vt = VT_I4;
          value.lVal = id;
        } else if (rasterType_ == RasterByPath) {
          BSTR text = nullptr;
          BufferRead(bytes, &text, locator.length / 2);
          if (!text) return E_OUTOFMEMORY;
          VariantClear(&value);
          value.vt = VT_BSTR;
          value.bstrVal = text;
        } else {
          PutPresence(value, true);
        }
        break;
      }
      default: {
        HRESULT hr = GetValue(context, field, value);
        if (FAILED(hr)) return hr;
      }
    }
  }
  // The row's values are handed to the clause as views of the context's values.
  VARIANT stack[kStackColumns];
  std::vector<VARIANT> heap;
  VARIANT* views = stack;
  if (count > kStackColumns) {
    heap.resize(static_cast<size_t>(count));
    views = heap.data();
  }
  for (int32_t i = 0; i < count; ++i)
    std::memcpy(&views[i], static_cast<VARIANT*>(context.whereValues[i]), sizeof(VARIANT));
  return context.whereClause->Evaluate(views, count) ? S_OK : S_FALSE;
}

HRESULT StandardDatafile::EvaluateSpatialFilter(ScanContext& context) {
  SpatialFilterBlock& filter = context.spatialFilter;
  ComPtr<IGeometry5> shape = QueryAs<IGeometry5>(context.currentShape);
  if (!shape) return E_UNEXPECTED;
  // The stored extent pre-tests the row; the shape is decoded (and projected into the output
  // spatial reference) only when it passes.
  HRESULT hr = GetShape(context, shape.get());
  if (hr != S_OK) return hr;
  if (!filter.exactTestNeeded) return S_OK;
  IRelationalOperator* test = filter.relationalOperator;
  if (!test) return E_UNEXPECTED;
  VARIANT_BOOL answer = VARIANT_TRUE;
  switch (filter.relation) {
    case ovixSpatialRelIntersects: {
      VARIANT_BOOL disjoint = VARIANT_TRUE;
      hr = test->Disjoint(shape.get(), &disjoint);
      answer = disjoint ? VARIANT_FALSE : VARIANT_TRUE;
      break;
    }
    case ovixSpatialRelEnvelopeIntersects: {
      if (!filter.rowEnvelope) {
        ComPtr<IEnvelope> envelope;
        if (FAILED(hr = ZyqCreateInstance(CLSID_Envelope, nullptr, CLSCTX_INPROC_SERVER,
                                          IidOf<IEnvelope>(), envelope.put_void())))
          return hr;
        filter.rowEnvelope = envelope.detach();
      }
      if (FAILED(hr = shape->QueryEnvelope(filter.rowEnvelope))) return hr;
      VARIANT_BOOL disjoint = VARIANT_TRUE;
      hr = test->Disjoint(filter.rowEnvelope, &disjoint);
      answer = disjoint ? VARIANT_FALSE : VARIANT_TRUE;
      break;
    }
    case ovixSpatialRelTouches: hr = test->Touches(shape.get(), &answer); break;
    case ovixSpatialRelOverlaps: hr = test->Overlaps(shape.get(), &answer); break;
    case ovixSpatialRelCrosses: hr = test->Crosses(shape.get(), &answer); break;
    case ovixSpatialRelWithin: hr = test->Within(shape.get(), &answer); break;
    case ovixSpatialRelContains: hr = test->Contains(shape.get(), &answer); break;
    case ovixSpatialRelRelation: {
      BString pattern = RelationPattern(filter.relationDescription);
      hr = test->Relation(shape.get(), pattern.get(), &answer);
      break;
    }
    default: break;
  }
  if (FAILED(hr)) return hr;
  return answer ? S_OK : S_FALSE;
}

HRESULT StandardDatafile::ReadNextRow(ScanContext& context, tagFieldValue* values, LONG* fieldMap) {
  return Guarded([&]() -> HRESULT {
    auto* part = StandardPart(context);
    if (!part) return E_UNEXPECTED;
    auto slotOf = [&](LONG field) { return fieldMap ? fieldMap[field] : field; };
    // The spatial test decodes the shape straight into the caller's geometry, so that it is not
    // decoded twice; without one the context decodes into a shape of its own.
    bool shapeBound = false;
    if (shapeFieldIndex_ >= 0 && context.spatialFilter.active && values &&
        slotOf(shapeFieldIndex_) != -1) {
      ComPtr<IGeometry5> callers = ValueObject<IGeometry5>(values[slotOf(shapeFieldIndex_)].value);
      if (callers) {
        if (context.currentShape) context.currentShape->Release();
        context.currentShape = callers.detach();
        part->callersShape = 1;
        shapeBound = true;
      } else if (part->callersShape) {
        // The geometry of an earlier call is the caller's: this row must not overwrite it.
        ComPtr<IGeometry5> own;
        HRESULT hr = framework::CloneAs(context.currentShape, &own);
        if (FAILED(hr)) return hr;
        context.currentShape->Release();
        context.currentShape = own.detach();
        part->callersShape = 0;
      }
    }
    HRESULT hr = FindMatchingRow(context);
    if (hr != S_OK) return hr;
    for (LONG f = 0; f < fieldLocators_.Count(); ++f) {
      const LONG slot = slotOf(f);
      if (slot == -1 || (shapeBound && f == shapeFieldIndex_)) continue;
      if (!values) return E_POINTER;
      VARIANT& value = values[slot].value;
      if (context.xpathQuery && f == context.xmlFieldIndex) {
        // The XML value the query was evaluated on moves to the caller.
        VariantClear(&value);
        context.xmlValue.Detach(&value);
        continue;
      }
      if (FAILED(hr = GetValue(context, f, value))) return hr;
    }
    return S_OK;
  });
}

HRESULT StandardDatafile::SearchOIDIndex(IFIDSet* ids, ScanContext& context) {
  return Guarded([&]() -> HRESULT {
    if (!ids) return E_POINTER;
    if (!context.candidates) {
      ComPtr<IFIDSet> set;
      HRESULT hr = framework::CloneAs(ids, &set);
      if (FAILED(hr)) return hr;
      context.candidates = set.detach();
      return S_OK;
    }
    ComPtr<IFIDSet> both;
    HRESULT hr = Intersect(context.candidates, ids, both.put());
    if (FAILED(hr)) return hr;
    context.candidates->Release();
    context.candidates = both.detach();
    return S_OK;
  });
}

HRESULT StandardDatafile::NarrowCandidates(ScanContext& context,
                                           const std::function<HRESULT(IFIDSet**)>& search) {
  return Guarded([&]() -> HRESULT {
    HRESULT hr = SetupIndexes();
    if (FAILED(hr)) return hr;
    if (!indexManager_) return E_UNEXPECTED;
    // The candidates so far are kept aside while the index searches.
    ComPtr<IFIDSet> kept = ComPtr<IFIDSet>::Adopt(context.candidates);
    context.candidates = nullptr;
    ComPtr<IFIDSet> found;
    const HRESULT searched = search(found.put());
    // The rows an edit session changed would join the result here; tables have no delta table yet.
    if (FAILED(searched)) {
      context.candidates = kept.detach();
      return searched;
    }
    if (kept && found) {
      ComPtr<IFIDSet> both;
      if (FAILED(hr = Intersect(found.get(), kept.get(), both.put()))) {
        context.candidates = kept.detach();
        return hr;
      }
      context.candidates = both.detach();
    } else {
      context.candidates = found ? found.detach() : kept.detach();
    }
    return searched;
  });
}

HRESULT StandardDatafile::SearchAttributeIndexes(recordkitlib::SqlNodeWhere* where,
                                                 ScanContext& context) {
  const HRESULT hr = NarrowCandidates(
      context, [&](IFIDSet** found) { return indexManager_->SearchAttributeIndex(where, found); });
  return FAILED(hr) ? hr : S_OK;
}

HRESULT StandardDatafile::SearchSpatialIndex(IEnvelope* envelope, ScanContext& context) {
  const HRESULT hr = NarrowCandidates(
      context, [&](IFIDSet** found) { return indexManager_->SearchSpatialIndex(envelope, found); });
  return FAILED(hr) ? hr : S_OK;
}

HRESULT StandardDatafile::SearchXMLIndex(const wchar_t* fieldName, XPathQuery* query,
                                         ScanContext& context) {
  return NarrowCandidates(context, [&](IFIDSet** found) {
    return indexManager_->SearchXMLIndex(fieldName, query, found);
  });
}

}  // namespace folderstore
