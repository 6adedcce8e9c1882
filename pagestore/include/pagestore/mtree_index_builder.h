// Writes an attribute index file (".atx") of one field in one pass: (record id, value) pairs are
// gathered in an external sort, sorted by value and record id, written into 2048-byte big-endian
// leaves, and the upper levels are built bottom up until one root remains as the file's last node.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <pagestore/field_types.h>
#include <platform/oleauto.h>

namespace recordkitlib {
class ExternalSort;
}  // namespace recordkitlib

namespace pagestore {

class FileHandle;

class OVIX_EXPORT MTreeIndexBuilder {
 public:
  // How dates are keyed: 0 the double itself, 2 the whole days as "%8d"; 1 is refused.
  enum TypeMapping : int32_t { MapNative = 0, MapRefused = 1, MapDateText = 2 };

  // Hands out the pairs of a build: 0 while it yields one, nonzero at the end.
  class DataEnumerator {
   public:
    virtual ~DataEnumerator() = default;
    virtual int Next(int32_t* recordId, VARIANT* value) = 0;
  };

  static constexpr int32_t kNodeSize = 2048;

  MTreeIndexBuilder();
  ~MTreeIndexBuilder();
  MTreeIndexBuilder(const MTreeIndexBuilder&) = delete;
  MTreeIndexBuilder& operator=(const MTreeIndexBuilder&) = delete;

  // The field is described by its type and its length (the length counts for text fields). Small
  // and plain integers, singles, doubles, dates, strings, GUIDs and global IDs can be indexed.
  bool Init(const std::wstring& path, FieldType type, int32_t length, TypeMapping mapping);
  bool InsertEntry(int32_t recordId, const VARIANT& value);
  bool Write();
  bool Create(const std::wstring& path, FieldType type, int32_t length, DataEnumerator* data,
              TypeMapping mapping);

  // Keys per node for a key size: 253 for 2- and 4-byte keys, 167 for 8-byte keys.
  static int32_t Capacity(int32_t keySize);
  int32_t KeySize() const { return keySize_; }

 private:
  class MTreeNode;
  std::wstring path_;
  FieldType type_ = FieldInteger;
  int32_t length_ = 0;
  int32_t keySize_ = 0;
  TypeMapping mapping_ = MapNative;
  std::unique_ptr<recordkitlib::ExternalSort> sort_;
  std::vector<uint8_t> element_;
};

}  // namespace pagestore
