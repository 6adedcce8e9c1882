#include <pagestore/mt_index.h>

#include <algorithm>

#include <platform/guarded.h>

#include <pagestore/file_io.h>
#include <zyqcore/file.h>
#include <recordkitlib/external_sort.h>

#include "../ng/file_read.h"
#include "mt_bulk_keys.h"

namespace pagestore {

namespace {
constexpr int32_t kClassicNodeSize = 2048;
constexpr int64_t kMaxBlocks = 0x7FFFFFFF;
}  // namespace

MTIndex::MTIndex(MTDataType kind, int32_t length, uint32_t codePage)
    : MTIndex(kind, length, codePage, kClassicNodeSize) {}

MTIndex::MTIndex(MTDataType kind, int32_t length, uint32_t codePage, int32_t nodeSize)
    : codePage_(codePage), nodeSize_(nodeSize) {
  SetDataType(kind, length);
}

MTIndex::~MTIndex() { Close(); }

void MTIndex::SetDataType(MTDataType kind, int32_t length) {
  kind_ = kind;
  switch (kind) {
    case MTDataTypeString:
      keyLength_ = std::max(0, length);
      if (keyLength_ > MTKey::kMaxText) {
        keyLength_ = MTKey::kMaxText;
        truncated_ = true;
      }
      break;
    case MTDataTypeWString:
      keyLength_ = 2 * std::max(0, length);
      if (keyLength_ > MTKey::kMaxText) {
        keyLength_ = MTKey::kMaxText;
        truncated_ = true;
      }
      break;
    case MTDataTypeShort: keyLength_ = 2; break;
    case MTDataTypeLong:
    case MTDataTypeFloat: keyLength_ = 4; break;
    case MTDataTypeInt64:
    case MTDataTypeDouble:
    case MTDataTypeDate:
    case MTDataTypeDateNumber:
    case MTDataTypeDateText: keyLength_ = 8; break;
    default:
      kind_ = MTDataTypeNone;
      keyLength_ = 0;
      break;
  }
}

void MTIndex::SetDataType(FieldType type, int32_t length, MTTypeMap map) {
  switch (type) {
    case FieldSmallInteger: SetDataType(MTDataTypeShort, 0); break;
    case FieldInteger: SetDataType(MTDataTypeLong, 0); break;
    case FieldSingle: SetDataType(MTDataTypeFloat, 0); break;
    case FieldDouble: SetDataType(MTDataTypeDouble, 0); break;
    case FieldDate:
      SetDataType(map == MTTypeMapText160  ? MTDataTypeDateText
                  : map == MTTypeMapText80 ? MTDataTypeDateNumber
                                           : MTDataTypeDate,
                  0);
      break;
    case FieldString:
      if (map == MTTypeMapText160) {
        SetDataType(MTDataTypeString, std::min(length, MTKey::kMaxText));
      } else if (map == MTTypeMapText80) {
        SetDataType(MTDataTypeString, std::min(length, 80));
        if (length > 80) truncated_ = true;
      } else {
        SetDataType(MTDataTypeString, length);
      }
      break;
    case FieldGUID:
    case FieldGlobalID: SetDataType(MTDataTypeString, length); break;
    default: SetDataType(MTDataTypeNone, 0); break;
  }
}

void MTIndex::CalculateMaxKeys() {
  int32_t words = nodeSize_ / 4;
  int32_t keyWords = (keyLength_ + 3) / 4;
  int32_t q = keyWords > 0 ? (words - 4) / (keyWords + 1) : 0;
  int32_t m = q - 1;
  if (m % 2 == 0) --m;
  maxKeys_ = std::max(m, 0);
  minKeys_ = maxKeys_ / 2;
  keyOffset_ = 16 + 4 * maxKeys_;
}

int64_t MTIndex::Size() const { return file_ ? file_->Length() : 0; }

HRESULT MTIndex::ReadBlock(int32_t block, uint8_t* buffer) {
  if (!file_) return E_UNEXPECTED;
  if (block <= 0) return E_FAIL;
  int64_t got = ReadAtPosition(*file_, int64_t{block - 1} * nodeSize_, buffer, nodeSize_);
  if (got < 0) return E_FAIL;
  return got == nodeSize_ ? S_OK : MT_E_SHORTIO;
}

HRESULT MTIndex::WriteBlock(int32_t block, const uint8_t* buffer) {
  if (!file_) return E_UNEXPECTED;
  if (block <= 0) return E_FAIL;
  if (!file_->Seek(int64_t{block - 1} * nodeSize_) || !file_->Write(buffer, nodeSize_))
    return MT_E_SHORTIO;
  return S_OK;
}

HRESULT MTIndex::ReadNode(int32_t level, int32_t block) {
  if (level < 0 || level >= kMaxLevels) return E_FAIL;
  return Guarded(
      [&] {
        if (!levels_[level]) {
          levels_[level] = std::make_unique<MTNode>(*this);
          if (level + 1 > depth_) {
            depth_ = level + 1;
            WriteMetadata();
          }
        }
        HRESULT hr = levels_[level]->ReadNode(block);
        return hr == S_FALSE ? E_FAIL : hr;
      },
      OnException<HRESULT>{E_OUTOFMEMORY});
}

MTNode* MTIndex::GetScratchNode() {
  if (scratchInUse_) return nullptr;
  if (!scratch_) scratch_ = std::make_unique<MTNode>(*this);
  if (FAILED(scratch_->CreateNode())) return nullptr;
  scratchInUse_ = true;
  return scratch_.get();
}

HRESULT MTIndex::CreateRootNode() {
  ReleaseNodes();
  levels_[0] = std::make_unique<MTNode>(*this);
  HRESULT hr = levels_[0]->CreateNode();
  if (FAILED(hr)) return hr;
  levels_[0]->block = 1;
  rootBlock_ = 1;
  depth_ = 1;
  hr = levels_[0]->Commit();
  if (FAILED(hr)) return hr;
  return WriteMetadata();
}

void MTIndex::ReleaseNodes() {
  for (auto& level : levels_) level.reset();
  scratch_.reset();
  scratchInUse_ = false;
  depth_ = 0;
}

HRESULT MTIndex::Open(const wchar_t* path, DWORD access, DWORD share, void*, DWORD disposition,
                      DWORD, void*) {
  if (file_) Close();
  if (!path) return E_INVALIDARG;
  bool write = (access & mtfile::GenericWrite) != 0;
  bool create = disposition == mtfile::CreateAlways || disposition == mtfile::CreateNew;
  int error = 0;
  std::wstring p = path;
  if (create) {
    if (disposition == mtfile::CreateNew && PathExists(p))
      return HRESULT_FROM_WIN32(80);  // file exists
    file_ = FileHandle::Create(p, &error);
  } else {
    // A reader maps the file: node reads then cost no read-ahead copy.
    file_ = FileHandle::Open(p, !write, (share & mtfile::ShareWrite) != 0, !write, &error);
    if (!file_ && error == File::ErrorNotFound && disposition == mtfile::OpenAlways)
      file_ = FileHandle::Create(p, &error);
  }
  if (!file_) {
    switch (error) {
      case File::ErrorNotFound: return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
      case File::ErrorAccessDenied: return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
      default: return E_FAIL;
    }
  }
  if (file_->Length() > kMaxBlocks * nodeSize_) {
    file_.reset();
    return E_FAIL;
  }
  CalculateMaxKeys();
  if (file_->Length() == 0 || create) {
    if (!write && file_->IsReadOnly()) {
      file_.reset();
      return E_FAIL;
    }
    HRESULT hr = CreateRootNode();
    if (FAILED(hr)) {
      Close();
      return hr;
    }
  }
  HRESULT hr = SetupCache();
  if (FAILED(hr)) return hr;
  if (kind_ == MTDataTypeNone || keyLength_ == 0) {
    Close();
    return E_UNEXPECTED;
  }
  tracePath_ = p + L".trace";
  return S_OK;
}

HRESULT MTIndex::SetupCache() {
  int64_t blocks = std::max<int64_t>(Size() / nodeSize_, 1);
  rootBlock_ = static_cast<int32_t>(blocks);
  for (int32_t i = 1; i < kMaxLevels; ++i) levels_[i].reset();
  depth_ = 1;
  HRESULT hr = ReadNode(0, rootBlock_);
  int32_t leafLevel = 0;
  if (SUCCEEDED(hr)) hr = DoSearchFirst(leafLevel);
  if (FAILED(hr)) {
    Close();
    return hr;
  }
  depth_ = leafLevel + 1;
  return S_OK;
}

HRESULT MTIndex::RefreshCache() {
  if (!file_) return S_OK;
  return SetupCache();
}

bool MTIndex::IsEmpty() {
  return !file_ || !levels_[0] || levels_[0]->block <= 0 || levels_[0]->Count() == 0;
}

HRESULT MTIndex::Close() {
  HRESULT hr = S_OK;
  // A file opened for reading has nothing to write back.
  if (file_ && !file_->IsReadOnly()) {
    if (levels_[0]) hr = levels_[0]->Commit();
    for (int32_t i = 1; i < kMaxLevels; ++i)
      if (levels_[i] && SUCCEEDED(hr)) hr = levels_[i]->Commit();
    HRESULT meta = WriteMetadata();
    if (SUCCEEDED(hr)) hr = meta;
    if (!file_->Flush() && SUCCEEDED(hr)) hr = E_FAIL;
  }
  file_.reset();
  ReleaseNodes();
  sort_.reset();
  bulkKeys_.reset();
  bulk_ = false;
  if (traceFile_) {
    std::fclose(traceFile_);
    traceFile_ = nullptr;
  }
  return hr;
}

HRESULT MTIndex::AssignNewNodeIndex(int32_t& block) {
  // The new node takes the root's block; the root moves to the next block, the new last one.
  MTNode* root = levels_[0].get();
  block = rootBlock_;
  if (rootBlock_ >= kMaxBlocks) return E_FAIL;
  ++rootBlock_;
  root->block = rootBlock_;
  root->clean = false;
  return root->Commit();
}

HRESULT MTIndex::PrepareToGrowTree(int32_t& a, int32_t& b) {
  if (rootBlock_ >= kMaxBlocks - 2) return E_FAIL;
  a = rootBlock_;
  b = rootBlock_ + 1;
  rootBlock_ += 2;
  return S_OK;
}

HRESULT MTIndex::PostBulkLoad() {
  if (!file_->Flush()) return E_FAIL;
  rootBlock_ = static_cast<int32_t>(Size() / nodeSize_);
  levels_[0]->block = -1;
  return ReadNode(0, rootBlock_);
}

}  // namespace pagestore
