#include <recordkitlib/external_sort.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace recordkitlib {

namespace {

// A temporary run file, unlinked as soon as it is made so that nothing is left behind.
FILE* OpenRunFile() {
  const char* dir = std::getenv("TMPDIR");
  std::string pattern = (dir && *dir) ? dir : "/tmp";
  pattern += "/ovixsortXXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) return nullptr;
  unlink(name.data());
  FILE* f = fdopen(fd, "w+b");
  if (!f) close(fd);
  return f;
}

// A sorted run in a temporary file: elements as a 32-bit length and the bytes, read back through
// a block buffer so that a merge costs no library call per element.
struct Run {
  static constexpr size_t kBlock = 65536;
  FILE* file = nullptr;
  std::vector<char> block;
  size_t blockStart = 0;
  size_t blockEnd = 0;
  std::vector<char> current;
  bool valid = false;

  ~Run() {
    if (file) std::fclose(file);
  }
  bool Rewind() {
    blockStart = blockEnd = 0;
    block.resize(kBlock);
    return std::fseek(file, 0, SEEK_SET) == 0;
  }
  // Copies `count` bytes of the run into `out`; false at the end (nothing read) or on an error.
  bool Take(char* out, size_t count, bool& error) {
    size_t done = 0;
    while (done < count) {
      if (blockStart == blockEnd) {
        blockStart = 0;
        blockEnd = std::fread(block.data(), 1, block.size(), file);
        if (blockEnd == 0) {
          if (done > 0 || std::ferror(file)) error = true;
          return false;
        }
      }
      size_t n = std::min(count - done, blockEnd - blockStart);
      std::memcpy(out + done, block.data() + blockStart, n);
      blockStart += n;
      done += n;
    }
    return true;
  }
  // Reads the next element of the run; false at the end or on a read error (error set).
  bool Advance(bool& error) {
    uint32_t length = 0;
    valid = false;
    if (!Take(reinterpret_cast<char*>(&length), sizeof length, error)) return false;
    current.resize(length);
    if (length && !Take(current.data(), length, error)) {
      error = true;
      return false;
    }
    valid = true;
    return true;
  }
};

// Appends one element to a run's output block.
void PutElement(std::vector<char>& out, const void* data, uint32_t length) {
  size_t at = out.size();
  out.resize(at + sizeof length + length);
  std::memcpy(out.data() + at, &length, sizeof length);
  if (length) std::memcpy(out.data() + at + sizeof length, data, length);
}

bool Flush(FILE* f, std::vector<char>& out) {
  bool ok = out.empty() || std::fwrite(out.data(), 1, out.size(), f) == out.size();
  out.clear();
  return ok;
}

}  // namespace

struct ExternalSort::Impl {
  enum class State { Empty, Adding, Sorted, Failed };
  State state = State::Empty;
  CompareFunction compare = nullptr;
  size_t budget = 0;
  size_t maxRuns = 2;

  std::vector<char> arena;
  struct Entry {
    size_t offset;
    size_t length;
  };
  std::vector<Entry> entries;
  std::vector<std::unique_ptr<Run>> runs;

  // Output: either the sorted entries in memory or a merge over the runs.
  size_t nextOrder = 0;
  std::vector<size_t> heap;  // run indexes
  std::vector<char> out;

  int Compare(const void* a, size_t la, const void* b, size_t lb) const {
    SortElement ea{la, a};
    SortElement eb{lb, b};
    return compare(&ea, &eb);
  }

  // Sorts the entries themselves (stable: equal elements keep the order they were added in).
  void SortMemory() {
    std::stable_sort(entries.begin(), entries.end(), [this](const Entry& a, const Entry& b) {
      return Compare(arena.data() + a.offset, a.length, arena.data() + b.offset, b.length) < 0;
    });
  }

  bool SpillMemory() {
    SortMemory();
    FILE* f = OpenRunFile();
    if (!f) return false;
    auto run = std::make_unique<Run>();
    run->file = f;
    std::vector<char> out;
    out.reserve(Run::kBlock * 2);
    for (const Entry& e : entries) {
      PutElement(out, arena.data() + e.offset, static_cast<uint32_t>(e.length));
      if (out.size() >= Run::kBlock && !Flush(f, out)) return false;
    }
    if (!Flush(f, out) || std::fflush(f) != 0) return false;
    runs.push_back(std::move(run));
    arena.clear();
    entries.clear();
    return true;
  }

  // Heap order: smallest element first, and among equal elements the earlier run first, which
  // keeps the merge stable.
  bool After(size_t a, size_t b) const {
    const Run& ra = *runs[a];
    const Run& rb = *runs[b];
    int c = Compare(ra.current.data(), ra.current.size(), rb.current.data(), rb.current.size());
    return c > 0 || (c == 0 && a > b);
  }

  bool StartMerge(size_t first, size_t count) {
    heap.clear();
    bool error = false;
    for (size_t i = first; i < first + count; ++i) {
      if (!runs[i]->Rewind()) return false;
      if (runs[i]->Advance(error)) heap.push_back(i);
      if (error) return false;
    }
    for (size_t i = heap.size() / 2; i-- > 0;) SiftDown(i);
    return true;
  }

  // Restores the heap below position i (the smallest element on top).
  void SiftDown(size_t i) {
    size_t n = heap.size();
    while (true) {
      size_t smallest = i, l = 2 * i + 1, r = l + 1;
      if (l < n && After(heap[smallest], heap[l])) smallest = l;
      if (r < n && After(heap[smallest], heap[r])) smallest = r;
      if (smallest == i) return;
      std::swap(heap[i], heap[smallest]);
      i = smallest;
    }
  }

  // Restores the heap after its top changed: the hole goes down along the smaller children to a
  // leaf (one comparison a level) and the top element rises from there, which costs about half the
  // comparisons of a plain sift-down when, as in a merge, the new top is seldom the smallest.
  void ReplaceTop() {
    size_t n = heap.size();
    if (n < 2) return;
    size_t x = heap[0];
    size_t i = 0;
    while (2 * i + 2 < n) {
      size_t c = 2 * i + 1;
      if (After(heap[c], heap[c + 1])) ++c;
      heap[i] = heap[c];
      i = c;
    }
    if (2 * i + 1 < n) {
      heap[i] = heap[2 * i + 1];
      i = 2 * i + 1;
    }
    while (i > 0) {
      size_t p = (i - 1) / 2;
      if (!After(heap[p], x)) break;
      heap[i] = heap[p];
      i = p;
    }
    heap[i] = x;
  }

  // Takes the smallest element of the merge into `out`; false at the end, error set on failure.
  bool PopMerge(bool& error) {
    if (heap.empty()) return false;
    size_t r = heap.front();
    out.swap(runs[r]->current);
    if (runs[r]->Advance(error)) {
      ReplaceTop();
    } else {
      heap.front() = heap.back();
      heap.pop_back();
      if (!heap.empty()) SiftDown(0);
    }
    return !error;
  }

  // Merges the earliest runs into one while there are more than can be merged at once.
  bool ReduceRuns() {
    while (runs.size() > maxRuns) {
      size_t count = maxRuns;
      FILE* f = OpenRunFile();
      if (!f) return false;
      auto merged = std::make_unique<Run>();
      merged->file = f;
      if (!StartMerge(0, count)) return false;
      bool error = false;
      std::vector<char> block;
      while (PopMerge(error)) {
        PutElement(block, out.data(), static_cast<uint32_t>(out.size()));
        if (block.size() >= Run::kBlock && !Flush(f, block)) return false;
      }
      if (error || !Flush(f, block) || std::fflush(f) != 0) return false;
      runs.erase(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(count));
      runs.insert(runs.begin(), std::move(merged));
    }
    return true;
  }
};

ExternalSort::ExternalSort() = default;
ExternalSort::~ExternalSort() = default;

int ExternalSort::Init(CompareFunction compare, size_t memoryBudget, int maxMergeRuns) {
  if (!compare) return -1;
  try {
    impl_ = std::make_unique<Impl>();
    impl_->compare = compare;
    impl_->budget = memoryBudget ? memoryBudget : 1;
    impl_->maxRuns = maxMergeRuns < 2 ? 2 : static_cast<size_t>(maxMergeRuns);
    impl_->state = Impl::State::Adding;
    return 0;
  } catch (...) {
    impl_.reset();
    return -1;
  }
}

int ExternalSort::Add(size_t length, const void* bytes) {
  if (!impl_ || impl_->state != Impl::State::Adding || (length && !bytes) || length > UINT32_MAX)
    return -1;
  Impl& s = *impl_;
  try {
    size_t held = s.arena.size() + s.entries.size() * sizeof(Impl::Entry);
    if (!s.entries.empty() && held + length + sizeof(Impl::Entry) > s.budget) {
      if (!s.SpillMemory()) {
        s.state = Impl::State::Failed;
        return -1;
      }
    }
    size_t offset = s.arena.size();
    s.arena.resize(offset + length);
    if (length) std::memcpy(s.arena.data() + offset, bytes, length);
    s.entries.push_back({offset, length});
    return 0;
  } catch (...) {
    s.state = Impl::State::Failed;
    return -1;
  }
}

int ExternalSort::Sort() {
  if (!impl_ || impl_->state != Impl::State::Adding) return -1;
  Impl& s = *impl_;
  try {
    if (s.runs.empty()) {
      s.SortMemory();
      s.nextOrder = 0;
    } else {
      if (!s.entries.empty() && !s.SpillMemory()) throw std::bad_alloc();
      if (!s.ReduceRuns() || !s.StartMerge(0, s.runs.size())) throw std::bad_alloc();
    }
    s.state = Impl::State::Sorted;
    return 0;
  } catch (...) {
    s.state = Impl::State::Failed;
    return -1;
  }
}

int ExternalSort::Next(size_t& length, const void*& data) {
  length = 0;
  data = nullptr;
  if (!impl_ || impl_->state != Impl::State::Sorted) return 1;
  Impl& s = *impl_;
  try {
    if (s.runs.empty()) {
      if (s.nextOrder >= s.entries.size()) return 1;
      const Impl::Entry& e = s.entries[s.nextOrder++];
      length = e.length;
      data = s.arena.data() + e.offset;
      return 0;
    }
    bool error = false;
    if (!s.PopMerge(error)) {
      if (error) s.state = Impl::State::Failed;
      return 1;
    }
    length = s.out.size();
    data = s.out.data();
    return 0;
  } catch (...) {
    s.state = Impl::State::Failed;
    return 1;
  }
}

}  // namespace recordkitlib
