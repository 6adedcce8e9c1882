#include <pagestore/free_list.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include <pagestore/endian.h>
#include <pagestore/file_io.h>
#include <zyqcore/file.h>
#include <pagestore/vfile_ng.h>

namespace pagestore {

namespace {

constexpr int32_t kDirectoryVersion = 1;

constexpr std::array<int32_t, FreeList::kCategories> MakeBounds() {
  std::array<int32_t, FreeList::kCategories> bounds{};
  int64_t a = 1, b = 2;
  for (int i = 0; i < FreeList::kCategories - 1; ++i) {
    bounds[i] = static_cast<int32_t>(8 * a);
    int64_t next = a + b;
    a = b;
    b = next;
  }
  bounds[FreeList::kCategories - 1] = 2147483647;
  return bounds;
}
constexpr auto kBounds = MakeBounds();

HRESULT FromFileError(int error) {
  switch (error) {
    case File::ErrorNotFound: return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    case File::ErrorAccessDenied: return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    default: return E_FAIL;
  }
}

}  // namespace

const int32_t FreeList::c_categorySizes[FreeList::kCategories] = {
#define B(i) kBounds[i]
    B(0),  B(1),  B(2),  B(3),  B(4),  B(5),  B(6),  B(7),  B(8),  B(9),  B(10),
    B(11), B(12), B(13), B(14), B(15), B(16), B(17), B(18), B(19), B(20), B(21),
    B(22), B(23), B(24), B(25), B(26), B(27), B(28), B(29), B(30), B(31), B(32),
    B(33), B(34), B(35), B(36), B(37), B(38), B(39), B(40), B(41),
#undef B
};

// One page of a category chain: entries sorted by size, each a 32-bit size and a position of
// `width` bytes.
class FreeList::Page {
 public:
  explicit Page(FreeList& list)
      : list_(list), entrySize_(4 + list.width_), capacity_((kPageSize - 8) / (4 + list.width_)) {}

  int32_t number = -1;
  int32_t next = -1;
  int32_t count = 0;
  bool changed = false;

  void Create(int32_t page) {
    std::fill(image_, image_ + kPageSize, 0);
    number = page;
    next = -1;
    count = 0;
    loaded_ = true;
    changed = true;
  }

  HRESULT Read(int32_t page) {
    loaded_ = false;
    if (page < 0 || page >= list_.PageCount()) return E_FAIL;
    if (!list_.file_->Seek(int64_t{page} * kPageSize) ||
        list_.file_->Read(image_, kPageSize) != kPageSize)
      return E_FAIL;
    int32_t c = LoadI32(image_, false);
    int32_t n = LoadI32(image_ + 4, false);
    // A damaged page is refused rather than trusted.
    if (c < 0 || c > capacity_ || n < -1 || n >= list_.PageCount() || n == page) return E_FAIL;
    number = page;
    count = c;
    next = n;
    loaded_ = true;
    changed = false;
    return S_OK;
  }

  HRESULT Write() {
    if (!loaded_ || !changed) return S_OK;
    StoreI32(image_, count, false);
    StoreI32(image_ + 4, next, false);
    if (!list_.file_->Seek(int64_t{number} * kPageSize) || !list_.file_->Write(image_, kPageSize))
      return E_FAIL;
    changed = false;
    return S_OK;
  }

  void SetNext(int32_t page) {
    next = page;
    changed = true;
  }
  void AbandonChanges() { changed = false; }
  bool Full() const { return count >= capacity_; }

  FreeBlock Get(int32_t i) const {
    const uint8_t* p = image_ + 8 + i * entrySize_;
    FreeBlock b;
    b.size = LoadI32(p, false);
    int64_t pos = 0;
    for (int k = list_.width_ - 1; k >= 0; --k) pos = (pos << 8) | p[4 + k];
    b.position = pos;
    return b;
  }
  void Put(int32_t i, const FreeBlock& b) {
    uint8_t* p = image_ + 8 + i * entrySize_;
    StoreI32(p, b.size, false);
    uint64_t pos = static_cast<uint64_t>(b.position);
    for (int k = 0; k < list_.width_; ++k, pos >>= 8) p[4 + k] = static_cast<uint8_t>(pos);
  }

  // The index of an entry of exactly this size, else of the first larger one (count when none).
  int32_t FindBestFit(int32_t size) const {
    int32_t lo = 0, hi = count;
    while (lo < hi) {
      int32_t mid = (lo + hi) / 2;
      int32_t s = Get(mid).size;
      if (s == size) return mid;
      if (s < size)
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo;
  }

  void Insert(const FreeBlock& b) {
    int32_t at = FindBestFit(b.size);
    uint8_t* base = image_ + 8;
    std::memmove(base + (at + 1) * entrySize_, base + at * entrySize_,
                 static_cast<size_t>((count - at) * entrySize_));
    Put(at, b);
    ++count;
    changed = true;
  }

  bool Extract(int32_t size, FreeBlock& out) {
    out = FreeBlock{};
    int32_t at = FindBestFit(size);
    if (at >= count) return false;
    out = Get(at);
    uint8_t* base = image_ + 8;
    std::memmove(base + at * entrySize_, base + (at + 1) * entrySize_,
                 static_cast<size_t>((count - at - 1) * entrySize_));
    --count;
    std::memset(base + count * entrySize_, 0, static_cast<size_t>(entrySize_));
    changed = true;
    return true;
  }

 private:
  FreeList& list_;
  int32_t entrySize_;
  int32_t capacity_;
  bool loaded_ = false;
  uint8_t image_[kPageSize] = {};
};

FreeList::FreeList(const wchar_t* dataPath, int32_t width)
    : path_(ListPath(dataPath ? dataPath : L"")), width_(width < 1 || width > 8 ? 8 : width) {}

FreeList::~FreeList() { Close(); }

std::wstring FreeList::ListPath(const std::wstring& dataPath) {
  return VFileNG::ReplaceExtension(dataPath, L"freelist");
}

int32_t FreeList::FindCategory(int32_t size) const {
  if (size < kBounds[0]) return -1;
  auto it = std::upper_bound(kBounds.begin(), kBounds.end(), size);
  return static_cast<int32_t>(it - kBounds.begin()) - 1;
}

void FreeList::ResetCategories() {
  for (Category& c : categories_) c = Category{};
  firstFreePage_ = -1;
}

int32_t FreeList::PageCount() const {
  if (!file_) return 0;
  int64_t pages = file_->Length() / kPageSize;
  return pages > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(pages);
}

HRESULT FreeList::Open(OpenOptions option) {
  if (file_) return S_OK;
  int error = 0;
  file_ = FileHandle::Open(path_, false, true, false, &error);
  if (!file_ && option == OpenOrCreate && error == File::ErrorNotFound)
    file_ = FileHandle::Create(path_, &error);
  if (!file_) return FromFileError(error);
  ResetCategories();
  if (file_->Length() == 0) return S_OK;
  HRESULT hr = RefreshHeader();
  if (FAILED(hr)) {
    file_.reset();  // never write over a list that could not be read
    ResetCategories();
  }
  return hr;
}

HRESULT FreeList::RefreshHeader() {
  if (!file_) return S_OK;
  if (!file_->Refresh()) return E_FAIL;
  uint8_t dir[kDirectorySize];
  int64_t at = int64_t{PageCount()} * kPageSize;
  bool ok = file_->Seek(at) && file_->Read(dir, kDirectorySize) == kDirectorySize;
  int32_t version = ok ? LoadI32(dir, false) : 0;
  if (ok && version >= 2) return E_FAIL;
  // Every page number in the directory must name a page of the file.
  int32_t pages = PageCount();
  auto validPage = [pages](int32_t p) { return p == -1 || (p >= 0 && p < pages); };
  if (ok) ok = validPage(LoadI32(dir + 4, false));
  for (int32_t i = 0; ok && i < kCategories; ++i)
    ok = validPage(LoadI32(dir + 8 + 8 * i, false)) && LoadI32(dir + 12 + 8 * i, false) >= 0;
  if (!ok) {
    // An unreadable list is dropped: its blocks stay unused until the record file is compacted.
    file_.reset();
    RemovePath(path_);
    ResetCategories();
    return E_FAIL;
  }
  firstFreePage_ = LoadI32(dir + 4, false);
  for (int32_t i = 0; i < kCategories; ++i) {
    categories_[i].firstPage = LoadI32(dir + 8 + 8 * i, false);
    categories_[i].count = LoadI32(dir + 12 + 8 * i, false);
  }
  return S_OK;
}

HRESULT FreeList::WriteDirectory() {
  if (!file_) return E_FAIL;
  uint8_t dir[kDirectorySize];
  StoreI32(dir, kDirectoryVersion, false);
  StoreI32(dir + 4, firstFreePage_, false);
  for (int32_t i = 0; i < kCategories; ++i) {
    StoreI32(dir + 8 + 8 * i, categories_[i].firstPage, false);
    StoreI32(dir + 12 + 8 * i, categories_[i].count, false);
  }
  if (!file_->Seek(int64_t{PageCount()} * kPageSize) || !file_->Write(dir, kDirectorySize))
    return E_FAIL;
  return S_OK;
}

HRESULT FreeList::Close() {
  if (!file_) return S_OK;
  HRESULT hr = WriteDirectory();
  if (!file_->Flush() && SUCCEEDED(hr)) hr = E_FAIL;
  file_.reset();
  ResetCategories();
  return hr;
}

HRESULT FreeList::Delete() {
  Close();
  if (!RemovePath(path_) && errno != ENOENT) return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
  return S_OK;
}

HRESULT FreeList::Rename(const std::wstring& newDataPath) {
  bool wasOpen = file_ != nullptr;
  Close();
  std::wstring target = ListPath(newDataPath);
  if (PathExists(path_) && !MovePath(path_, target)) return E_FAIL;
  path_ = target;
  return wasOpen ? Open(OpenExisting) : S_OK;
}

HRESULT FreeList::AllocPage(Page& page) {
  if (firstFreePage_ >= 0) {
    int32_t p = firstFreePage_;
    if (SUCCEEDED(page.Read(p))) {
      firstFreePage_ = page.next;
      page.Create(p);
      return S_OK;
    }
    firstFreePage_ = -1;  // an unreadable free chain is dropped
  }
  page.Create(PageCount());
  return S_OK;
}

HRESULT FreeList::FreePage(Page& page) {
  page.count = 0;
  page.SetNext(firstFreePage_);
  HRESULT hr = page.Write();
  if (FAILED(hr)) return hr;
  firstFreePage_ = page.number;
  return S_OK;
}

HRESULT FreeList::AddBlock(int32_t size, int64_t position) {
  if (size < kBounds[0]) return S_OK;
  HRESULT hr = Open(OpenOrCreate);
  if (FAILED(hr)) return hr;
  int32_t c = FindCategory(size);
  Category& cat = categories_[c];
  Page page(*this);
  bool newFirst = false;
  if (cat.firstPage >= 0) {
    hr = page.Read(cat.firstPage);
    if (FAILED(hr)) return hr;
  }
  if (cat.firstPage < 0 || page.Full()) {
    int32_t old = cat.firstPage;
    hr = AllocPage(page);
    if (FAILED(hr)) return hr;
    page.SetNext(old);
    newFirst = true;
  }
  FreeBlock block{size, position};
  page.Insert(block);
  hr = page.Write();
  if (FAILED(hr)) return hr;
  ++cat.count;
  if (newFirst) {
    cat.firstPage = page.number;
    return WriteDirectory();
  }
  return S_OK;
}

HRESULT FreeList::TakeFromPage(int32_t category, Page& page) {
  Category& cat = categories_[category];
  bool firstChanged = false;
  if (page.count == 0) {
    if (cat.firstPage == page.number) {
      cat.firstPage = page.next;
      firstChanged = true;
    }
    HRESULT hr = FreePage(page);
    if (FAILED(hr)) return hr;
  } else {
    HRESULT hr = page.Write();
    if (FAILED(hr)) return hr;
  }
  if (cat.count > 0) --cat.count;
  return firstChanged ? WriteDirectory() : S_OK;
}

HRESULT FreeList::GetBlock(int32_t size, int64_t& position) {
  position = 0;
  if (!file_) return S_OK;
  int32_t c = FindCategory(size < kBounds[0] ? kBounds[0] : size);
  FreeBlock found;
  bool have = false;
  Page first(*this);
  int32_t source = -1;
  if (categories_[c].firstPage >= 0) {
    HRESULT hr = first.Read(categories_[c].firstPage);
    if (FAILED(hr)) return hr;
    have = first.Extract(size, found);
    if (have) source = c;
  }
  if (first.number >= 0 && categories_[c].firstPage == first.number && first.next >= 0) {
    int32_t width = c + 1 < kCategories ? kBounds[c + 1] - kBounds[c] : 0;
    int32_t slack = width / 16;
    if (!have || int64_t{found.size} > int64_t{size} + slack) {
      Page second(*this);
      HRESULT hr = second.Read(first.next);
      if (FAILED(hr)) return hr;
      FreeBlock other;
      if (second.Extract(size, other) && (!have || other.size < found.size)) {
        // The second page's block wins; the one taken from the first page goes into its place.
        if (have) second.Insert(found);
        found = other;
        have = true;
        source = c;
        if (second.count == 0) {
          first.SetNext(second.next);
          hr = FreePage(second);
        } else {
          hr = second.Write();
        }
        if (FAILED(hr)) return hr;
      } else {
        second.AbandonChanges();
      }
    }
  }
  if (!have) {
    // Any block of the next category that has a page is large enough.
    for (int32_t k = c + 1; k < kCategories; ++k) {
      if (categories_[k].firstPage < 0) continue;
      HRESULT hr = first.Read(categories_[k].firstPage);
      if (FAILED(hr)) return hr;
      have = first.Extract(size, found);
      if (have) source = k;
      break;
    }
    if (!have) return S_OK;
  }
  HRESULT hr = TakeFromPage(source, first);
  if (FAILED(hr)) return hr;
  position = found.position;
  if (found.size > size) return AddBlock(found.size - size, found.position + size);
  return S_OK;
}

}  // namespace pagestore
