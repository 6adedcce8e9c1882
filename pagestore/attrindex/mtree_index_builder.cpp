#include <pagestore/mtree_index_builder.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include <pagestore/file_io.h>
#include <recordkitlib/external_sort.h>

#include "../btree/mt_sort_compare.h"
#include "../btree/mt_text.h"

namespace pagestore {

namespace {

constexpr size_t kSortBudget = 67108864;
constexpr int kSortRuns = 1024;

using mtsort::CompareLeadingInt;
using mtsort::NumericCompare;

int CompareShort(const recordkitlib::ExternalSort::SortElement* a,
                 const recordkitlib::ExternalSort::SortElement* b) {
  return NumericCompare<int16_t>(a, b);
}
int CompareLong(const recordkitlib::ExternalSort::SortElement* a,
                const recordkitlib::ExternalSort::SortElement* b) {
  return NumericCompare<int32_t>(a, b);
}
int CompareSingle(const recordkitlib::ExternalSort::SortElement* a,
                  const recordkitlib::ExternalSort::SortElement* b) {
  return NumericCompare<float>(a, b);
}
int CompareDouble(const recordkitlib::ExternalSort::SortElement* a,
                  const recordkitlib::ExternalSort::SortElement* b) {
  return NumericCompare<double>(a, b);
}
int CompareStringW(const recordkitlib::ExternalSort::SortElement* a,
                   const recordkitlib::ExternalSort::SortElement* b) {
  size_t n = a->length < 8 ? 0 : a->length - 8;
  if (b->length < 8 + n) n = b->length < 8 ? 0 : b->length - 8;
  int c = std::memcmp(static_cast<const uint8_t*>(a->data) + 8,
                      static_cast<const uint8_t*>(b->data) + 8, n);
  return c != 0 ? (c > 0) - (c < 0) : CompareLeadingInt(a, b);
}

bool IsText(FieldType t) { return t == FieldString || t == FieldGUID || t == FieldGlobalID; }

void Swap(uint8_t* p, int width) {
  for (int i = 0; i < width / 2; ++i) std::swap(p[i], p[width - 1 - i]);
}

}  // namespace

// One node being filled or read back, kept in host order; written big-endian at the file's end.
class MTreeIndexBuilder::MTreeNode {
 public:
  MTreeNode(FileHandle& file, FieldType type, int32_t keySize, TypeMapping mapping, bool leaf)
      : file_(file),
        type_(type),
        keySize_(keySize),
        mapping_(mapping),
        leaf_(leaf),
        capacity_(MTreeIndexBuilder::Capacity(keySize)) {}

  int32_t Count() const { return Word(1); }
  bool Full() const { return Count() >= capacity_; }
  int32_t Number() const { return number_; }
  uint8_t* Key(int32_t i) { return image_ + 16 + 4 * capacity_ + keySize_ * i; }

  // A leaf entry from a sort element: the record id to slot k + 1, the key bytes to key k.
  void AddKey(const uint8_t* element, size_t length) {
    int32_t k = Count();
    int32_t id;
    std::memcpy(&id, element, 4);
    SetWord(3 + k, id);
    uint8_t* key = Key(k);
    if (IsText(type_)) {
      std::memset(key, ' ', static_cast<size_t>(keySize_));
      size_t n = length > 8 ? length - 8 : 0;
      std::memcpy(key, element + 8, std::min<size_t>(n, static_cast<size_t>(keySize_)));
    } else if (type_ == FieldDate && mapping_ == MapDateText) {
      double d;
      std::memcpy(&d, element + 4, 8);
      char text[32];
      std::snprintf(text, sizeof text, "%8d", static_cast<int>(std::trunc(d)));
      std::memcpy(key, text, 8);
    } else {
      std::memcpy(key, element + 4, static_cast<size_t>(keySize_));
    }
    SetWord(1, k + 1);
  }
  // An upper-node pair: the child's node number to slot k, its last key to key k.
  void AddRecord(int32_t child, const uint8_t* key) {
    int32_t k = Count();
    SetWord(2 + k, child);
    std::memcpy(Key(k), key, static_cast<size_t>(keySize_));
    SetWord(1, k + 1);
  }
  void AddId(int32_t child) { SetWord(2 + Count(), child); }
  const uint8_t* GetLastRecord() { return Key(Count() - 1); }
  void RemoveLastRecord() {
    int32_t k = Count() - 1;
    std::memset(Key(k), 0, static_cast<size_t>(keySize_));
    SetWord(1, k);
  }
  void Clear() { std::memset(image_, 0, sizeof image_); }

  // Writes the node as the next node of the file with the given next-node field.
  bool Append(int32_t next, int32_t& written) {
    SetWord(0, next);
    uint8_t out[kNodeSize];
    std::memcpy(out, image_, sizeof out);
    Convert(out);
    int64_t at = file_.Length();
    if (at % kNodeSize != 0 || !file_.Seek(at) || !file_.Write(out, kNodeSize)) return false;
    written = static_cast<int32_t>(at / kNodeSize) + 1;
    Clear();
    return true;
  }
  bool Read(int32_t number) {
    if (!file_.Seek(int64_t{number - 1} * kNodeSize) || file_.Read(image_, kNodeSize) != kNodeSize)
      return false;
    Convert(image_);
    number_ = number;
    int32_t k = Count();
    return k >= 1 && k <= capacity_;
  }

 private:
  int32_t Word(int32_t i) const {
    int32_t v;
    std::memcpy(&v, image_ + 4 * i, 4);
    return v;
  }
  void SetWord(int32_t i, int32_t v) { std::memcpy(image_ + 4 * i, &v, 4); }
  // Between host order and big-endian: header, pointer slots and numeric keys (the same swap
  // both ways; the count is read before the swap when converting from the file).
  void Convert(uint8_t* b) const {
    for (int32_t i = 0; i < 3 + capacity_ + 1; ++i) Swap(b + 4 * i, 4);
    if (IsText(type_) || (type_ == FieldDate && mapping_ == MapDateText)) return;
    int width = type_ == FieldSmallInteger                      ? 2
                : type_ == FieldInteger || type_ == FieldSingle ? 4
                                                                : 8;
    uint8_t* keys = b + 16 + 4 * capacity_;
    for (int32_t i = 0; i < capacity_; ++i) Swap(keys + keySize_ * i, width);
  }

  FileHandle& file_;
  FieldType type_;
  int32_t keySize_;
  TypeMapping mapping_;
  bool leaf_;
  int32_t capacity_;
  int32_t number_ = 0;
  uint8_t image_[kNodeSize] = {};
};

MTreeIndexBuilder::MTreeIndexBuilder() = default;
MTreeIndexBuilder::~MTreeIndexBuilder() = default;

int32_t MTreeIndexBuilder::Capacity(int32_t keySize) {
  int32_t q = (keySize + 3) / 4;
  int32_t n = 508 / (q + 1);
  return (n - 1) % 2 != 0 ? n - 1 : n - 2;
}

bool MTreeIndexBuilder::Init(const std::wstring& path, FieldType type, int32_t length,
                             TypeMapping mapping) {
  if (path.empty() || mapping == MapRefused) return false;
  recordkitlib::ExternalSort::CompareFunction compare;
  switch (type) {
    case FieldSmallInteger:
      compare = CompareShort;
      keySize_ = 2;
      break;
    case FieldInteger:
      compare = CompareLong;
      keySize_ = 4;
      break;
    case FieldSingle:
      compare = CompareSingle;
      keySize_ = 4;
      break;
    case FieldDouble:
    case FieldDate:
      compare = CompareDouble;
      keySize_ = 8;
      break;
    case FieldString:
    case FieldGUID:
    case FieldGlobalID:
      // A key must leave room for at least three keys in a node.
      if (length < 1 || length > 500) return false;
      compare = CompareStringW;
      keySize_ = type == FieldString ? length : (length + 3) / 4 * 4;
      element_.assign(static_cast<size_t>(length) + 8, ' ');
      break;
    default: return false;
  }
  path_ = path;
  type_ = type;
  length_ = length;
  mapping_ = mapping;
  sort_ = std::make_unique<recordkitlib::ExternalSort>();
  if (sort_->Init(compare, kSortBudget, kSortRuns) < 0) {
    sort_.reset();
    return false;
  }
  return true;
}

bool MTreeIndexBuilder::InsertEntry(int32_t recordId, const VARIANT& value) {
  if (!sort_) return false;
  if (value.vt == VT_NULL) return true;  // nulls are not indexed
  uint8_t element[12] = {};
  std::memcpy(element, &recordId, 4);
  if (IsText(type_)) {
    if (value.vt != VT_BSTR) return false;
    std::fill(element_.begin(), element_.end(), ' ');
    std::memcpy(element_.data(), &recordId, 4);
    std::memcpy(element_.data() + 4, &length_, 4);
    std::vector<uint8_t> bytes(static_cast<size_t>(length_) * 4 + 4);
    size_t n =
        mttext::ToCodePage(0, value.bstrVal ? value.bstrVal : L"", bytes.data(), bytes.size());
    std::memcpy(element_.data() + 8, bytes.data(),
                std::min<size_t>(n, static_cast<size_t>(length_)));
    return sort_->Add(element_.size(), element_.data()) == 0;
  }
  // Numbers of another variant type are converted to the field's type.
  double number;
  switch (value.vt) {
    case VT_I2: number = value.iVal; break;
    case VT_I4: number = value.lVal; break;
    case VT_R4: number = value.fltVal; break;
    case VT_R8: number = value.dblVal; break;
    case VT_DATE: number = value.date; break;
    default: return false;
  }
  size_t size = 8;
  switch (type_) {
    case FieldSmallInteger: {
      if (number < -32768 || number > 32767) return false;
      int16_t v = static_cast<int16_t>(number);
      std::memcpy(element + 4, &v, 2);
      break;
    }
    case FieldInteger: {
      if (!(number >= -2147483648.0 && number <= 2147483647.0)) return false;
      int32_t v = static_cast<int32_t>(number);
      std::memcpy(element + 4, &v, 4);
      break;
    }
    case FieldSingle: {
      float v = static_cast<float>(number);
      std::memcpy(element + 4, &v, 4);
      break;
    }
    default:
      std::memcpy(element + 4, &number, 8);
      size = 12;
      break;
  }
  return sort_->Add(size, element) == 0;
}

bool MTreeIndexBuilder::Write() {
  if (!sort_ || path_.empty()) return false;
  std::unique_ptr<recordkitlib::ExternalSort> sort = std::move(sort_);
  auto file = FileHandle::Create(path_);
  if (!file) return false;
  if (sort->Sort() < 0) return false;
  MTreeNode leaf(*file, type_, keySize_, mapping_, true);
  int32_t written = 0;
  int32_t nodes = 0;
  size_t length;
  const void* data;
  while (sort->Next(length, data) == 0) {
    if (leaf.Full()) {
      if (!leaf.Append(nodes + 2, written)) return false;
      nodes = written;
    }
    leaf.AddKey(static_cast<const uint8_t*>(data), length);
  }
  if (!leaf.Append(0, written)) return false;
  nodes = written;
  sort.reset();
  // Upper levels: each child's last key, the last child kept as the rightmost without a key.
  int32_t first = 1, last = nodes;
  MTreeNode upper(*file, type_, keySize_, mapping_, false);
  MTreeNode child(*file, type_, keySize_, mapping_, false);
  std::vector<uint8_t> key(static_cast<size_t>(keySize_));
  while (first < last) {
    for (int32_t n = first; n <= last; ++n) {
      if (!child.Read(n)) return false;
      std::memcpy(key.data(), child.GetLastRecord(), key.size());
      if (upper.Full()) {
        upper.AddId(n);
        if (!upper.Append(nodes + 2, written)) return false;
        nodes = written;
      }
      upper.AddRecord(n, key.data());
    }
    upper.RemoveLastRecord();
    if (!upper.Append(0, written)) return false;
    nodes = written;
    first = last + 1;
    last = nodes;
  }
  return file->Flush();
}

bool MTreeIndexBuilder::Create(const std::wstring& path, FieldType type, int32_t length,
                               DataEnumerator* data, TypeMapping mapping) {
  if (!data || !Init(path, type, length, mapping)) return false;
  int32_t id = 0;
  VARIANT value{};
  while (data->Next(&id, &value) == 0) {
    bool ok = InsertEntry(id, value);
    if (value.vt == VT_BSTR) SysFreeString(value.bstrVal);
    value = VARIANT{};
    if (!ok) return false;
  }
  return Write();
}

}  // namespace pagestore
