// RowTable: a standard table file with the two row steps that the row operations will wrap, for
// the row tests, the fuzz target of row decoding and the benchmark: writing one row's records
// (lay out, output buffers, null bitmap, every value, each record stored) and loading one row's
// records into a scan context for the value reader.
#pragma once
#include <cstring>
#include <memory>
#include <vector>

#include <pagestore/vfile_ng.h>

#include "storage/scan_context.h"
#include "storage/standard_datafile.h"

namespace folderstore {

class RowTable : public StandardDatafile {
 public:
  using StandardDatafile::StandardDatafile;

  // Encodes the values (one per field, in field order; the object-ID field's slot is passed over)
  // and stores the row's records under `objectId`. The first failure is answered.
  HRESULT WriteRow(tagFieldValue* values, LONG objectId) {
    int32_t size = 0;
    HRESULT hr = SetFieldLocatorsForInsert(values, &size);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = SetupOutputBuffers(size))) return hr;
    const int32_t bitmap = GetFieldLocators().NullMap().Size();
    std::memset(outputBuffers_[0].data, 0xFF, static_cast<size_t>(bitmap));
    outputBuffers_[0].used = bitmap;
    int32_t end = bitmap;
    for (LONG f = 0; f < GetFieldLocators().Count(); ++f) {
      if (f == oidFieldIndex_) continue;
      if (FAILED(hr = PutValue(f, values[f].value, end))) return hr;
    }
    for (int32_t i = 0; i < GetRecordFileCount() && i < outputBuffers_.Count(); ++i) {
      IOBuffer& buffer = outputBuffers_[i];
      if (i > 0 && buffer.used == 0) continue;
      if (!GetRecordFile(i)->InsertRecordWithId(objectId, buffer.data, buffer.used)) return E_FAIL;
    }
    return S_OK;
  }

  // Makes the context's standard part, with a buffer of its own for every record file.
  void PrepareContext(ScanContext& context) {
    auto* part = new StandardContext(nullptr, this, GetTableName());
    const int32_t files = GetRecordFileCount();
    part->fileCount = files;
    part->oldRecords = new IOBuffer*[files];
    part->ownBuffers = new uint8_t[files];
    part->needed = new uint8_t[files];
    for (int32_t i = 0; i < files; ++i) {
      part->oldRecords[i] = new IOBuffer;
      part->ownBuffers[i] = 1;
      part->needed[i] = 1;
    }
    context.formatPart = part;
  }

  // Reads row `objectId`'s records into the context (an empty record where a file has none) and
  // locates its fields; the locating's failure is answered.
  HRESULT LoadRow(ScanContext& context, LONG objectId) {
    auto* part = static_cast<StandardContext*>(context.formatPart);
    for (int32_t i = 0; i < part->fileCount; ++i) {
      IOBuffer& buffer = *part->oldRecords[i];
      int size = 0;
      buffer.used = 0;
      if (!GetRecordFile(i)->ReadRecord(objectId, buffer.data, buffer.capacity, &size)) {
        if (size <= buffer.capacity) continue;  // no record
        if (!buffer.Allocate(size, AllocateFresh)) return E_OUTOFMEMORY;
        if (!GetRecordFile(i)->ReadRecord(objectId, buffer.data, buffer.capacity, &size)) continue;
      }
      buffer.used = size > 0 ? size : 0;
    }
    context.currentObjectId = objectId;
    return SetFieldLocatorsForRead(context);
  }

  // The current row's stored shape bytes, and what compressing their expansion gives again; S_FALSE
  // for a null shape or a plain table.
  HRESULT ReencodeShape(ScanContext& context, std::vector<uint8_t>& stored,
                        std::vector<uint8_t>& again) {
    const uint8_t* bytes = nullptr;
    int32_t length = 0;
    HRESULT hr = ShapeBytes(context, &bytes, &length);
    if (hr != S_OK) return hr;
    stored.assign(bytes, bytes + length);
    if (geometryFormat_ != GeometryFormatCompressed || !shapeCompressor_) return S_FALSE;
    LONG size = 0;
    shapeCompressor_->Expand(bytes, length, nullptr, 0, size);
    std::vector<uint8_t> expanded(static_cast<size_t>(size > 0 ? size : 0));
    hr = shapeCompressor_->Expand(bytes, length, expanded.data(), size, size);
    if (FAILED(hr)) return hr;
    again.assign(static_cast<size_t>(shapeCompressor_->MaxCompressedSize(expanded.data(), size)),
                 0);
    LONG written = size;
    hr = shapeCompressor_->Compress(expanded.data(), again.data(), written);
    if (FAILED(hr)) return hr;
    again.resize(static_cast<size_t>(written));
    return S_OK;
  }

  // Records as bytes, for tests that damage them.
  HRESULT LoadRecord(ScanContext& context, const uint8_t* bytes, int32_t length, LONG objectId) {
    auto* part = static_cast<StandardContext*>(context.formatPart);
    IOBuffer& buffer = *part->oldRecords[0];
    if (!buffer.Allocate(length, AllocateFresh)) return E_OUTOFMEMORY;
    if (length > 0) std::memcpy(buffer.data, bytes, static_cast<size_t>(length));
    buffer.used = length;
    for (int32_t i = 1; i < part->fileCount; ++i) part->oldRecords[i]->used = 0;
    context.currentObjectId = objectId;
    return SetFieldLocatorsForRead(context);
  }
};

}  // namespace folderstore
