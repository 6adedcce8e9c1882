#include <recordkitlib/external_sort.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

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

struct Run {
  FILE* file = nullptr;
  std::vector<char> current;
  bool valid = false;

  ~Run() {
    if (file) std::fclose(file);
  }
  // Reads the next element of the run; false at the end or on a read error (error set).
  bool Advance(bool& error) {
    uint64_t length = 0;
    size_t got = std::fread(&length, 1, sizeof length, file);
    if (got == 0 && std::feof(file)) {
      valid = false;
      return false;
    }
    if (got != sizeof length) {
      error = true;
      valid = false;
      return false;
    }
    current.resize(length);
    if (length && std::fread(current.data(), 1, length, file) != length) {
      error = true;
      valid = false;
      return false;
    }
    valid = true;
    return true;
  }
};

bool WriteElement(FILE* f, const void* data, uint64_t length) {
  return std::fwrite(&length, 1, sizeof length, f) == sizeof length &&
         (length == 0 || std::fwrite(data, 1, length, f) == length);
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

  // Output: either the in-memory order or a merge over the runs.
  std::vector<size_t> order;
  size_t nextOrder = 0;
  std::vector<size_t> heap;  // run indexes
  std::vector<char> out;

  int Compare(const void* a, size_t la, const void* b, size_t lb) const {
    SortElement ea{la, a};
    SortElement eb{lb, b};
    return compare(&ea, &eb);
  }

  void SortMemory() {
    order.resize(entries.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [this](size_t x, size_t y) {
      const Entry& a = entries[x];
      const Entry& b = entries[y];
      return Compare(arena.data() + a.offset, a.length, arena.data() + b.offset, b.length) < 0;
    });
  }

  bool SpillMemory() {
    SortMemory();
    FILE* f = OpenRunFile();
    if (!f) return false;
    auto run = std::make_unique<Run>();
    run->file = f;
    for (size_t i : order) {
      if (!WriteElement(f, arena.data() + entries[i].offset, entries[i].length)) return false;
    }
    if (std::fflush(f) != 0) return false;
    runs.push_back(std::move(run));
    arena.clear();
    entries.clear();
    order.clear();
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
      if (std::fseek(runs[i]->file, 0, SEEK_SET) != 0) return false;
      if (runs[i]->Advance(error)) heap.push_back(i);
      if (error) return false;
    }
    auto cmp = [this](size_t a, size_t b) { return After(a, b); };
    std::make_heap(heap.begin(), heap.end(), cmp);
    return true;
  }

  // Takes the smallest element of the merge into `out`; false at the end, error set on failure.
  bool PopMerge(bool& error) {
    if (heap.empty()) return false;
    auto cmp = [this](size_t a, size_t b) { return After(a, b); };
    std::pop_heap(heap.begin(), heap.end(), cmp);
    size_t r = heap.back();
    heap.pop_back();
    out.swap(runs[r]->current);
    if (runs[r]->Advance(error)) {
      heap.push_back(r);
      std::push_heap(heap.begin(), heap.end(), cmp);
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
      while (PopMerge(error)) {
        if (!WriteElement(f, out.data(), out.size())) return false;
      }
      if (error || std::fflush(f) != 0) return false;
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
  if (!impl_ || impl_->state != Impl::State::Adding || (length && !bytes)) return -1;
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
      if (s.nextOrder >= s.order.size()) return 1;
      const Impl::Entry& e = s.entries[s.order[s.nextOrder++]];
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
