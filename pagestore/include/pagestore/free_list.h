// The free blocks of a record file's data file, kept in their own file (the data path with the
// extension "freelist") so that new and moved records can reuse them by best fit. Blocks are
// sorted into 42 size categories, each a chain of 4096-byte pages of entries sorted by size, with
// a directory of the categories after the last page. Results are HRESULTs.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <platform/types.h>

namespace pagestore {

class FileHandle;

class OVIX_EXPORT FreeList {
 public:
  enum OpenOptions : int { OpenOrCreate = 0, OpenExisting = 1 };
  struct FreeBlock {
    int32_t size = 0;  // the whole block in the data file, record header included
    int64_t position = 0;
  };
  static constexpr int32_t kCategories = 42;
  static constexpr int32_t kPageSize = 4096;
  static constexpr int32_t kDirectorySize = 8 + kCategories * 8;
  static const int32_t c_categorySizes[kCategories];

  FreeList(const wchar_t* dataPath, int32_t width);
  ~FreeList();
  FreeList(const FreeList&) = delete;
  FreeList& operator=(const FreeList&) = delete;

  HRESULT Open(OpenOptions option);
  HRESULT Close();
  HRESULT Delete();
  HRESULT Rename(const std::wstring& newDataPath);
  HRESULT RefreshHeader();
  HRESULT WriteDirectory();
  HRESULT AddBlock(int32_t size, int64_t position);
  // The position of the best-fitting block of at least `size` bytes, 0 when none fits.
  HRESULT GetBlock(int32_t size, int64_t& position);
  int32_t FindCategory(int32_t size) const;
  void ResetCategories();

  bool IsOpen() const { return file_ != nullptr; }
  const std::wstring& Path() const { return path_; }
  int32_t BlockCount(int32_t category) const { return categories_[category].count; }
  int32_t FirstPage(int32_t category) const { return categories_[category].firstPage; }
  static std::wstring ListPath(const std::wstring& dataPath);

 private:
  class Page;
  friend class Page;
  struct Category {
    int32_t firstPage = -1;
    int32_t count = 0;
  };
  int32_t PageCount() const;
  HRESULT AllocPage(Page& page);
  HRESULT FreePage(Page& page);
  HRESULT TakeFromPage(int32_t category, Page& page);

  std::wstring path_;
  int32_t width_;
  std::unique_ptr<FileHandle> file_;
  int32_t firstFreePage_ = -1;
  Category categories_[kCategories];
};

}  // namespace pagestore
