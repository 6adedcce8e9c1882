#include <pagestore/mt_index.h>

#include <pagestore/endian.h>
#include <pagestore/file_io.h>
#include <recordkitlib/bit_set.h>

namespace pagestore {

namespace {
constexpr int32_t kNgNodeSize = 4096;
constexpr int32_t kTrailerSize = 22;
enum KeyClass { kClassText = 0, kClassWide = 1, kClassInteger = 2, kClassFloat = 3 };
}  // namespace

MTIndexNG::MTIndexNG() : MTIndex(MTDataTypeNone, 0, 0, kNgNodeSize) { rootBlock_ = 1; }

HRESULT MTIndexNG::Create(const wchar_t* path, MTDataType kind, int32_t length) {
  SetDataType(kind, length);
  return Open(path, mtfile::GenericRead | mtfile::GenericWrite,
              mtfile::ShareRead | mtfile::ShareWrite, nullptr, mtfile::OpenAlways, 0, nullptr);
}

HRESULT MTIndexNG::Create(const wchar_t* path, FieldType type, int32_t length) {
  switch (type) {
    case FieldDate: return Create(path, MTDataTypeDouble, 0);
    case FieldString: return Create(path, MTDataTypeWString, length);
    default:
      SetDataType(type, length, MTTypeMapNative);
      return Create(path, kind_, type == FieldGUID || type == FieldGlobalID ? length : 0);
  }
}

void MTIndexNG::CalculateMaxKeys() {
  maxKeys_ = keyLength_ > 0 ? (nodeSize_ - 12) / (keyLength_ + 4) : 0;
  minKeys_ = maxKeys_ / 2;
  keyOffset_ = 12 + 4 * maxKeys_;
}

HRESULT MTIndexNG::ReadMetadata() {
  int64_t size = Size();
  uint8_t t[kTrailerSize];
  if (size < kTrailerSize || !file_->Seek(size - kTrailerSize) ||
      file_->Read(t, kTrailerSize) != kTrailerSize)
    return HRESULT_FROM_WIN32(38);  // reached the end of the file
  uint16_t description = static_cast<uint16_t>(t[0] | (t[1] << 8));
  int32_t format1 = LoadI32(t + 2, false);
  int32_t depth = LoadI32(t + 6, false);
  int32_t count = LoadI32(t + 10, false);
  int32_t head = LoadI32(t + 14, false);
  int32_t format2 = LoadI32(t + 18, false);
  if (format2 > 1) return E_FAIL;
  if (format1 > 1 || depth > kMaxLevels || depth < 0) return E_UNEXPECTED;
  int32_t length = description & 0x1FFF;
  int32_t keyClass = description >> 13;
  MTDataType kind = MTDataTypeNone;
  switch (keyClass) {
    case kClassText: kind = MTDataTypeString; break;
    case kClassWide: kind = MTDataTypeWString; break;
    case kClassInteger:
      kind = length == 2   ? MTDataTypeShort
             : length == 4 ? MTDataTypeLong
             : length == 8 ? MTDataTypeInt64
                           : MTDataTypeNone;
      // Other writers describe 8-byte double and date keys as integers: an index opened for
      // such keys keeps its kind and compares them as doubles.
      if (kind == MTDataTypeInt64 && (kind_ == MTDataTypeDouble || kind_ == MTDataTypeDate))
        kind = kind_;
      break;
    case kClassFloat:
      kind = length == 4 ? MTDataTypeFloat : length == 8 ? MTDataTypeDouble : MTDataTypeNone;
      if (kind == MTDataTypeDouble && kind_ == MTDataTypeDate) kind = kind_;
      break;
    default: break;
  }
  if (kind == MTDataTypeNone || length == 0 || length > MTKey::kMaxText) return E_UNEXPECTED;
  // Dates written as text share the text class; an index opened for them keeps its kind.
  bool dateText = (kind_ == MTDataTypeDateNumber || kind_ == MTDataTypeDateText) &&
                  kind == MTDataTypeString && length == 8;
  if (!dateText) kind_ = kind;
  keyLength_ = length;
  if ((keyClass == kClassText || keyClass == kClassWide) && length >= MTKey::kMaxText)
    truncated_ = true;
  // Counts and list heads that cannot be right are refused rather than trusted.
  int64_t blocks = size / nodeSize_;
  if (count < 0 || head < 0 || head > blocks) return E_UNEXPECTED;
  entryCount_ = count;
  freeHead_ = head;
  depth_ = std::max(depth_, depth);
  return S_OK;
}

HRESULT MTIndexNG::WriteMetadata() {
  if (!file_) return E_UNEXPECTED;
  int32_t keyClass;
  switch (kind_) {
    case MTDataTypeString:
    case MTDataTypeDateNumber:
    case MTDataTypeDateText: keyClass = kClassText; break;
    case MTDataTypeWString: keyClass = kClassWide; break;
    case MTDataTypeShort:
    case MTDataTypeLong:
    case MTDataTypeInt64: keyClass = kClassInteger; break;
    case MTDataTypeFloat:
    case MTDataTypeDouble:
    case MTDataTypeDate: keyClass = kClassFloat; break;
    default: return E_UNEXPECTED;
  }
  uint8_t t[kTrailerSize];
  uint16_t description = static_cast<uint16_t>((keyLength_ & 0x1FFF) | (keyClass << 13));
  t[0] = static_cast<uint8_t>(description);
  t[1] = static_cast<uint8_t>(description >> 8);
  StoreI32(t + 2, 1, false);
  StoreI32(t + 6, depth_, false);
  StoreI32(t + 10, entryCount_, false);
  StoreI32(t + 14, freeHead_, false);
  StoreI32(t + 18, 1, false);
  int64_t size = Size();
  int64_t at = size - size % nodeSize_;
  if (!file_->Seek(at) || !file_->Write(t, kTrailerSize)) return E_FAIL;
  if (file_->Length() > at + kTrailerSize && !file_->SetLength(at + kTrailerSize)) return E_FAIL;
  return S_OK;
}

HRESULT MTIndexNG::SetupCache() {
  rootBlock_ = 1;
  for (auto& level : levels_) level.reset();
  depth_ = 0;
  HRESULT hr = ReadMetadata();
  if (FAILED(hr)) {
    Close();
    return hr;
  }
  CalculateMaxKeys();
  if (depth_ == 0) {
    Close();
    return S_OK;
  }
  int32_t depth = depth_;
  for (int32_t i = 0; i < depth; ++i) {
    levels_[i] = std::make_unique<MTNode>(*this);
    hr = levels_[i]->CreateNode();
    if (FAILED(hr)) {
      Close();
      return hr;
    }
    levels_[i]->clean = true;
  }
  hr = levels_[0]->ReadNode(1);
  if (hr != S_OK) {
    Close();
    return FAILED(hr) ? hr : E_FAIL;
  }
  return S_OK;
}

HRESULT MTIndexNG::AssignNewNodeIndex(int32_t& block) {
  block = 0;
  if (freeHead_ > 0) {
    MTNode probe(*this);
    if (probe.ReadNode(freeHead_) == S_OK && probe.Count() == 0) {
      block = freeHead_;
      freeHead_ = probe.Brother();
      if (freeHead_ < 0) freeHead_ = 0;
      return S_OK;
    }
    freeHead_ = 0;  // a free list that holds keys is not trusted
  }
  int64_t next = Size() / nodeSize_ + 1;
  if (next > 0x7FFFFFFF) return E_FAIL;
  block = static_cast<int32_t>(next);
  return S_OK;
}

void MTIndexNG::AddToFreeList(MTNode& node) {
  node.SetBrother(freeHead_);
  freeHead_ = node.block;
}

HRESULT MTIndexNG::PrepareToGrowTree(int32_t& a, int32_t& b) {
  HRESULT hr = AssignNewNodeIndex(b);
  if (FAILED(hr)) return hr;
  hr = AssignNewNodeIndex(a);
  if (FAILED(hr)) return hr;
  if (a == b) b = a + 1;
  return S_OK;
}

HRESULT MTIndexNG::PostBulkLoad() {
  if (!file_->Flush()) return E_FAIL;
  int64_t blocks = Size() / nodeSize_;
  MTNode* root = levels_[0].get();
  root->block = -1;
  HRESULT hr = root->ReadNode(static_cast<int32_t>(blocks));
  if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
  root->block = 1;
  root->clean = false;
  hr = root->Commit();
  if (FAILED(hr)) return hr;
  if (blocks > 1 && !file_->SetLength((blocks - 1) * nodeSize_)) return E_FAIL;
  return WriteMetadata();
}

bool MTIndexNG::Validate() {
  if (!ValidateTree()) return false;
  int64_t blocks = Size() / nodeSize_;
  recordkitlib::BitSet seen(static_cast<int32_t>(blocks + 1));
  // Every node of every level, first nodes found by following leftmost children.
  MTNode node(*this);
  int32_t first = 1;
  for (int32_t level = 0; level < depth_ && first > 0; ++level) {
    int32_t nextFirst = 0;
    int64_t steps = 0;
    for (int32_t b = first; b > 0; ++steps) {
      if (b > blocks || seen.IsSet(b) || steps > blocks) return false;
      seen.Set(b);
      if (node.ReadNode(b) != S_OK) return false;
      if (b == first) nextFirst = node.FirstChild();
      b = node.Brother();
    }
    first = nextFirst;
  }
  for (int32_t b = freeHead_; b >= 1;) {
    if (b > blocks) return false;
    if (seen.IsSet(b)) return false;
    seen.Set(b);
    if (node.ReadNode(b) != S_OK || node.Count() != 0) return false;
    b = node.Brother();
  }
  return true;
}

}  // namespace pagestore
