#include <pagestore/mt_index.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

#include <platform/guarded.h>

#include <recordkitlib/sql_parse.h>

#include "mt_text.h"

namespace pagestore {

namespace {
template <typename T>
T LoadAs(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <typename T>
void StoreAs(uint8_t* p, T v) {
  std::memcpy(p, &v, sizeof v);
}
void Reverse(uint8_t* p, int width) { std::reverse(p, p + width); }

bool FloatingEqual(long double a, long double b, long double t) {
  return std::fabs(a - b) <= t + t * (std::fabs(a) + std::fabs(b)) / 2;
}
int Sign(long double a, long double b) { return a < b ? -1 : a > b ? 1 : 0; }
}  // namespace

int32_t MTNode::Word(int32_t i) const { return LoadAs<int32_t>(buffer_.data() + 4 * i); }
void MTNode::SetWord(int32_t i, int32_t v) {
  StoreAs<int32_t>(buffer_.data() + 4 * i, v);
  clean = false;
}

uint8_t* MTNode::GetKeyPtr(int32_t i) {
  return buffer_.data() + index_.keyOffset_ + index_.keyLength_ * i;
}
const uint8_t* MTNode::GetKeyPtr(int32_t i) const {
  return buffer_.data() + index_.keyOffset_ + index_.keyLength_ * i;
}

HRESULT MTNode::CreateNode() {
  return Guarded(
      [&] {
        buffer_.assign(static_cast<size_t>(index_.nodeSize_), 0);
        pos = 0;
        block = -1;
        clean = false;
        return S_OK;
      },
      OnException<HRESULT>{E_OUTOFMEMORY});
}

void MTNode::Clear() {
  std::fill(buffer_.begin(), buffer_.end(), 0);
  pos = 0;
  clean = false;
}

// Reverses the words and keys of a classic node between file and host order. `count` is the
// node's key count, already in host order.
static void SwapClassic(uint8_t* b, int32_t count, MTDataType kind, int32_t keyOffset,
                        int32_t keyLength, bool shortKeysByUnit) {
  for (int32_t i = 0; i < count + 3; ++i) Reverse(b + 4 * i, 4);
  uint8_t* keys = b + keyOffset;
  switch (kind) {
    case MTDataTypeShort:
      if (shortKeysByUnit) {
        for (int32_t u = 0; u < (count + 1) / 2; ++u) Reverse(keys + 4 * u, 4);
      } else {
        for (int32_t i = 0; i < count; ++i) Reverse(keys + 2 * i, 2);
      }
      break;
    case MTDataTypeLong:
    case MTDataTypeFloat:
      for (int32_t i = 0; i < count; ++i) Reverse(keys + keyLength * i, 4);
      break;
    case MTDataTypeInt64:
    case MTDataTypeDouble:
    case MTDataTypeDate:
      for (int32_t i = 0; i < count; ++i) Reverse(keys + keyLength * i, 8);
      break;
    default: break;
  }
}

HRESULT MTNode::ReadNode(int32_t number) {
  pos = 0;
  // No block 0, nor a negative one, which would match the "not placed" mark of a node.
  if (number <= 0) return S_FALSE;
  if (number == block && !buffer_.empty()) return S_OK;
  if (!clean && block > 0) {
    HRESULT hr = Commit();
    if (FAILED(hr)) return hr;
  }
  if (buffer_.empty()) {
    HRESULT hr = CreateNode();
    if (FAILED(hr)) return hr;
  }
  block = -1;
  HRESULT hr = index_.ReadBlock(number, buffer_.data());
  if (FAILED(hr)) return hr;
  int32_t count = Word(1);
  if (!index_.IsLE()) count = static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(count)));
  if (count < 0 || count > index_.maxKeys_) return E_FAIL;
  if (!index_.IsLE())
    SwapClassic(buffer_.data(), count, index_.kind_, index_.keyOffset_, index_.keyLength_,
                index_.shortKeysByUnit_);
  block = number;
  clean = true;
  return S_OK;
}

HRESULT MTNode::Commit() {
  if (clean || block <= 0) return S_OK;
  HRESULT hr;
  if (index_.IsLE()) {
    hr = index_.WriteBlock(block, buffer_.data());
  } else {
    std::vector<uint8_t> copy = buffer_;
    SwapClassic(copy.data(), Count(), index_.kind_, index_.keyOffset_, index_.keyLength_,
                index_.shortKeysByUnit_);
    hr = index_.WriteBlock(block, copy.data());
  }
  if (SUCCEEDED(hr)) clean = true;
  return hr;
}

void MTNode::Trim() {
  int32_t n = Count();
  uint8_t* b = buffer_.data();
  std::fill(b + 12 + 4 * n, b + index_.keyOffset_, 0);
  std::fill(b + index_.keyOffset_ + index_.keyLength_ * n, b + buffer_.size(), 0);
  clean = false;
}

const wchar_t* MTNode::KeyText(int32_t i) const {
  const uint8_t* p = GetKeyPtr(i);
  int32_t L = index_.keyLength_;
  wchar_t* out = index_.keyText_;
  size_t n = 0;
  if (index_.kind_ == MTDataTypeWString) {
    int32_t units = L / 2;
    while (units > 0) {
      uint16_t u = LoadAs<uint16_t>(p + 2 * (units - 1));
      if (u != 0x20 && u != 0) break;
      --units;
    }
    for (int32_t k = 0; k < units && n < MTKey::kMaxText; ++k)
      out[n++] = LoadAs<uint16_t>(p + 2 * k);
  } else {
    int32_t bytes = L;
    while (bytes > 0 && (p[bytes - 1] == ' ' || p[bytes - 1] == 0)) --bytes;
    n = mttext::FromCodePage(index_.codePage_, p, static_cast<size_t>(bytes), out, MTKey::kMaxText);
  }
  out[n] = 0;
  return out;
}

double MTNode::KeyNumber(int32_t i) const {
  const uint8_t* p = GetKeyPtr(i);
  switch (index_.kind_) {
    case MTDataTypeShort: return LoadAs<int16_t>(p);
    case MTDataTypeLong: return LoadAs<int32_t>(p);
    case MTDataTypeInt64: return static_cast<double>(LoadAs<int64_t>(p));
    case MTDataTypeFloat: return LoadAs<float>(p);
    case MTDataTypeDouble:
    case MTDataTypeDate: return LoadAs<double>(p);
    case MTDataTypeDateNumber: {
      char text[9] = {};
      std::memcpy(text, p, 8);
      return std::atoi(text);
    }
    case MTDataTypeDateText: {
      auto field = [p](int from, int width) {
        char text[5] = {};
        std::memcpy(text, p + from, static_cast<size_t>(width));
        return std::atoi(text);
      };
      double date = 0;
      mttext::YmdToDate(field(0, 4), field(4, 2), field(6, 2), date);
      return date;
    }
    default: return 0;
  }
}

int64_t MTNode::KeyInt64(int32_t i) const {
  if (index_.kind_ == MTDataTypeInt64) return LoadAs<int64_t>(GetKeyPtr(i));
  return static_cast<int64_t>(KeyNumber(i));
}

void MTNode::GetKey(int32_t i, MTKey& key) const {
  switch (index_.kind_) {
    case MTDataTypeString:
    case MTDataTypeWString: key.SetString(KeyText(i), true); break;
    case MTDataTypeShort: key.SetShort(LoadAs<int16_t>(GetKeyPtr(i))); break;
    case MTDataTypeLong: key.SetLong(LoadAs<int32_t>(GetKeyPtr(i))); break;
    case MTDataTypeInt64: key.SetInt64(LoadAs<int64_t>(GetKeyPtr(i))); break;
    case MTDataTypeFloat: key.SetFloat(LoadAs<float>(GetKeyPtr(i))); break;
    case MTDataTypeDouble: key.SetDouble(LoadAs<double>(GetKeyPtr(i))); break;
    case MTDataTypeDate:
    case MTDataTypeDateNumber:
    case MTDataTypeDateText: key.SetDate(KeyNumber(i)); break;
    default: break;
  }
}

void MTNode::SetKey(int32_t i, const MTKey& key) {
  uint8_t* p = GetKeyPtr(i);
  int32_t L = index_.keyLength_;
  clean = false;
  switch (index_.kind_) {
    case MTDataTypeString: {
      std::fill(p, p + L, ' ');
      mttext::ToCodePage(index_.codePage_, key.Text(), p, static_cast<size_t>(L));
      break;
    }
    case MTDataTypeWString: {
      const wchar_t* t = key.Text();
      int32_t k = 0;
      for (; t && t[k] && k < L / 2; ++k) StoreAs<uint16_t>(p + 2 * k, static_cast<uint16_t>(t[k]));
      for (; k < L / 2; ++k) StoreAs<uint16_t>(p + 2 * k, 0x20);
      break;
    }
    case MTDataTypeShort: StoreAs<int16_t>(p, static_cast<int16_t>(key.Number())); break;
    case MTDataTypeLong:
      StoreAs<int32_t>(
          p, key.Kind() == MTDataTypeLong ? key.Long() : static_cast<int32_t>(key.Number()));
      break;
    case MTDataTypeInt64:
      StoreAs<int64_t>(
          p, key.Kind() == MTDataTypeInt64 ? key.Int64() : static_cast<int64_t>(key.Number()));
      break;
    case MTDataTypeFloat: StoreAs<float>(p, static_cast<float>(key.Number())); break;
    case MTDataTypeDouble:
    case MTDataTypeDate: StoreAs<double>(p, key.Number()); break;
    case MTDataTypeDateNumber: {
      char text[16];
      std::snprintf(text, sizeof text, "%8d", static_cast<int>(std::trunc(key.Number())));
      std::memcpy(p, text, 8);
      break;
    }
    case MTDataTypeDateText: {
      int y, m, d;
      if (mttext::DateToYmd(key.Number(), y, m, d)) {
        char text[16];
        std::snprintf(text, sizeof text, "%4d%2d%2d", y, m, d);
        std::memcpy(p, text, 8);
      }
      break;
    }
    default: break;
  }
}

int MTNode::Compare(int32_t i, const MTKey& key) const {
  switch (index_.kind_) {
    case MTDataTypeString: {
      int r = recordkitlib::SqlParse::lstrncmp_pad(KeyText(i), key.Text(), index_.keyLength_);
      return (r > 0) - (r < 0);
    }
    case MTDataTypeWString: {
      int r = recordkitlib::SqlParse::lstrncmp_pad(KeyText(i), key.Text(), index_.keyLength_ / 2);
      return (r > 0) - (r < 0);
    }
    case MTDataTypeInt64: {
      int64_t a = KeyInt64(i);
      int64_t b = key.Kind() == MTDataTypeInt64 ? key.Int64() : static_cast<int64_t>(key.Number());
      return a < b ? -1 : a > b ? 1 : 0;
    }
    case MTDataTypeFloat: {
      long double a = KeyNumber(i), b = key.Number();
      return FloatingEqual(a, b, 1.1920928955078125e-7L) ? 0 : Sign(a, b);
    }
    case MTDataTypeDouble: {
      long double a = KeyNumber(i), b = key.Number();
      return FloatingEqual(a, b, 2.220446049250313e-16L) ? 0 : Sign(a, b);
    }
    default: return Sign(KeyNumber(i), key.Number());
  }
}

int MTNode::ComparePair(int32_t i, const MTKey& key, int32_t value) const {
  int c;
  switch (index_.kind_) {
    case MTDataTypeString:
    case MTDataTypeWString: c = Compare(i, key); break;
    case MTDataTypeShort:
    case MTDataTypeLong:
    case MTDataTypeInt64: c = Compare(i, key); break;
    default: c = Sign(KeyNumber(i), key.Number()); break;
  }
  if (c != 0) return c;
  int32_t v = Value(i);
  return v < value ? -1 : v > value ? 1 : 0;
}

int32_t MTNode::FindFirst(const MTKey& key) const {
  int32_t lo = 0, hi = Count();
  while (lo < hi) {
    int32_t mid = (lo + hi) / 2;
    if (Compare(mid, key) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

int32_t MTNode::FindLast(const MTKey& key) const {
  int32_t lo = 0, hi = Count();
  while (lo < hi) {
    int32_t mid = (lo + hi) / 2;
    if (Compare(mid, key) <= 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo - 1;
}

bool MTNode::FindExact(const MTKey& key, int32_t value, int32_t& position) const {
  int32_t lo = 0, hi = Count();
  while (lo < hi) {
    int32_t mid = (lo + hi) / 2;
    int c = ComparePair(mid, key, value);
    if (c == 0) {
      position = mid;
      return true;
    }
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  position = lo;
  return false;
}

bool MTNode::IsLastNode(const MTKey& key, bool inclusive) const {
  int32_t n = Count();
  if (n == 0) return true;
  int c = Compare(n - 1, key);
  return c > 0 || (c == 0 && !inclusive);
}

void MTNode::MoveEntries(MTNode& from, int32_t fromPos, MTNode& to, int32_t toPos, int32_t count) {
  if (count <= 0) return;
  int32_t L = index_.keyLength_;
  std::memmove(to.buffer_.data() + 12 + 4 * toPos, from.buffer_.data() + 12 + 4 * fromPos,
               static_cast<size_t>(4 * count));
  std::memmove(to.GetKeyPtr(toPos), from.GetKeyPtr(fromPos), static_cast<size_t>(L) * count);
}

void MTNode::Insert(int32_t p, const MTKey& key, int32_t value) {
  int32_t n = Count();
  if (p < n) MoveEntries(*this, p, *this, p + 1, n - p);
  SetKey(p, key);
  SetValue(p, value);
  SetCount(n + 1);
}

void MTNode::Delete(int32_t p, bool& wasLast) {
  int32_t n = Count();
  wasLast = p >= n - 1;
  if (!wasLast) MoveEntries(*this, p + 1, *this, p, n - p - 1);
  SetCount(n - 1);
  pos = std::min(p, n - 1);
  Trim();
}

// Moves entries between the end of this node and the front of `right` so that this node keeps
// half of them (rounded down).
void MTNode::Rebalance(MTNode& right) {
  int32_t nl = Count(), nr = right.Count(), t = nl + nr;
  int32_t keep = t / 2;
  bool inner = !IsLeaf();
  if (keep < nl) {
    int32_t move = nl - keep;
    MoveEntries(right, 0, right, move, nr);
    MoveEntries(*this, keep, right, 0, move);
  } else if (keep > nl) {
    int32_t move = keep - nl;
    MoveEntries(right, 0, *this, nl, move);
    MoveEntries(right, move, right, 0, nr - move);
  }
  SetCount(keep);
  right.SetCount(t - keep);
  if (inner) right.SetFirstChild(GetLastIndex());
  Trim();
  right.Trim();
}

// Spreads the entries of this node and `right` over this node, `middle` (empty) and `right`, in
// their joint order. Works through a copy so that any pair of counts is spread safely.
void MTNode::Rebalance(MTNode& middle, MTNode& right) {
  int32_t nl = Count(), nr = right.Count(), t = nl + nr;
  int32_t q = t / 3, r = t % 3;
  int32_t counts[3] = {q, q + (r >= 1 ? 1 : 0), q + (r == 2 ? 1 : 0)};
  bool inner = !IsLeaf();
  int32_t L = index_.keyLength_;
  std::vector<uint8_t> values(static_cast<size_t>(4 * t)), keys(static_cast<size_t>(L) * t);
  std::memcpy(values.data(), buffer_.data() + 12, static_cast<size_t>(4 * nl));
  std::memcpy(values.data() + 4 * nl, right.buffer_.data() + 12, static_cast<size_t>(4 * nr));
  std::memcpy(keys.data(), GetKeyPtr(0), static_cast<size_t>(L) * nl);
  std::memcpy(keys.data() + static_cast<size_t>(L) * nl, right.GetKeyPtr(0),
              static_cast<size_t>(L) * nr);
  MTNode* nodes[3] = {this, &middle, &right};
  int32_t from = 0;
  for (int k = 0; k < 3; ++k) {
    MTNode& n = *nodes[k];
    std::memcpy(n.buffer_.data() + 12, values.data() + 4 * from,
                static_cast<size_t>(4 * counts[k]));
    std::memcpy(n.GetKeyPtr(0), keys.data() + static_cast<size_t>(L) * from,
                static_cast<size_t>(L) * counts[k]);
    n.SetCount(counts[k]);
    from += counts[k];
  }
  if (inner) {
    middle.SetFirstChild(GetLastIndex());
    right.SetFirstChild(middle.GetLastIndex());
  }
  Trim();
  middle.Trim();
  right.Trim();
}

void MTNode::Merge(MTNode& right) {
  int32_t nl = Count(), nr = right.Count();
  MoveEntries(right, 0, *this, nl, nr);
  SetCount(nl + nr);
  SetBrother(right.Brother());
  right.Clear();
  Trim();
}

}  // namespace pagestore
