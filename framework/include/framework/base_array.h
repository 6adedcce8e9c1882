// A growable array of plain values or interface pointers on a Win32 heap (the process heap unless
// given another). It grows and shrinks in 64-byte steps, or 1,024-byte steps once it holds more
// than 1,024 bytes' worth of elements. An array made over a buffer it does not own never grows;
// misuse of such a buffer throws the texts "You do not own the buffer!" and "Reserved is less than
// elements" (as const char*), which the enclosing method turns into a failure code.
#pragma once
#include <cstring>
#include <new>
#include <type_traits>

#include <platform/heap.h>

namespace framework {

template <class T>
class BaseArray {
  static_assert(std::is_trivially_copyable_v<T>, "BaseArray moves its elements as bytes");

 public:
  // Reserves room for `reserve` elements; std::bad_alloc when the buffer cannot be had.
  explicit BaseArray(int reserve = 0, HANDLE heap = nullptr)
      : heap_(heap ? heap : GetProcessHeap()) {
    items_ = Allocate(reserve < 0 ? 0 : reserve, &capacity_);
    if (!items_) throw std::bad_alloc();
  }
  // Stands over a buffer of `capacity` elements that the caller owns and frees.
  BaseArray(T* buffer, int capacity)
      : heap_(GetProcessHeap()),
        items_(buffer),
        capacity_(buffer ? capacity : 0),
        ownsBuffer_(false) {}
  ~BaseArray() { Free(); }
  BaseArray(const BaseArray&) = delete;
  BaseArray& operator=(const BaseArray&) = delete;

  int Count() const { return count_; }
  int Capacity() const { return capacity_; }
  bool OwnsBuffer() const { return ownsBuffer_; }
  T* Data() const { return items_; }
  T& operator[](int index) { return items_[index]; }
  const T& operator[](int index) const { return items_[index]; }

  // Inserts before `position`; a negative position appends. Answers 1, or 0 when memory could not
  // be had or the position lies beyond the end; the array is then unchanged.
  int Insert(const T& element, int position = -1) {
    if (position < 0) position = count_;
    if (position > count_) return 0;
    if (count_ == 0) {
      if (capacity_ < 1) {
        if (!ownsBuffer_) {
          count_ = 0;
          throw "Reserved is less than elements";
        }
        T* fresh = static_cast<T*>(HeapAlloc(heap_, 0, kStepBytes));
        if (!fresh) return 0;
        Free();
        items_ = fresh;
        capacity_ = static_cast<int>(kStepBytes / sizeof(T));
      }
      items_[0] = element;
      count_ = 1;
      return 1;
    }
    if (count_ < capacity_) {
      std::memmove(static_cast<void*>(items_ + position + 1), items_ + position,
                   sizeof(T) * static_cast<size_t>(count_ - position));
      items_[position] = element;
      ++count_;
      return 1;
    }
    if (!ownsBuffer_) throw "You do not own the buffer!";
    int capacity = 0;
    T* grown = Allocate(capacity_ + 1, &capacity);
    if (!grown) return 0;
    std::memcpy(static_cast<void*>(grown), items_, sizeof(T) * static_cast<size_t>(position));
    grown[position] = element;
    std::memcpy(static_cast<void*>(grown + position + 1), items_ + position,
                sizeof(T) * static_cast<size_t>(count_ - position));
    Free();
    items_ = grown;
    capacity_ = capacity;
    ++count_;
    return 1;
  }

  // Removes the element at `position` (at or past the end: the last one) and shrinks an owned
  // buffer that has grown far too large. Answers 0 for an empty array or a negative position.
  int Remove(int position) {
    if (position < 0 || count_ == 0) return 0;
    if (position >= count_) position = count_ - 1;
    std::memmove(static_cast<void*>(items_ + position), items_ + position + 1,
                 sizeof(T) * static_cast<size_t>(count_ - position - 1));
    --count_;
    if (ownsBuffer_ && count_ + static_cast<int>(1024 / sizeof(T)) < capacity_) {
      int capacity = 0;
      if (T* shrunk = Allocate(count_, &capacity)) {
        std::memcpy(static_cast<void*>(shrunk), items_, sizeof(T) * static_cast<size_t>(count_));
        Free();
        items_ = shrunk;
        capacity_ = capacity;
      }
    }
    return 1;
  }

  // Empties the array and makes room for `elements`; an owned buffer that already holds that many
  // is kept unless forced. Answers 1, or 0 with capacity 0 when the buffer cannot be had.
  int SetReserved(int elements, bool force) {
    count_ = 0;
    if (elements < 0) elements = 0;
    if (ownsBuffer_ && capacity_ >= elements && !force && items_) return 1;
    Free();
    items_ = Allocate(elements, &capacity_);
    ownsBuffer_ = true;
    return items_ ? 1 : 0;
  }

 private:
  static constexpr size_t kStepBytes = 64;
  static constexpr size_t kLargeStepBytes = 1024;

  // A buffer for `elements` by the sizing rule: the bytes of elements + 1 rounded up to the step.
  T* Allocate(int elements, int* capacity) {
    *capacity = 0;
    size_t wanted = static_cast<size_t>(elements) + 1;
    if (wanted > (size_t{1} << 31) / sizeof(T)) return nullptr;
    size_t step =
        static_cast<size_t>(elements) > kLargeStepBytes / sizeof(T) ? kLargeStepBytes : kStepBytes;
    size_t bytes = (wanted * sizeof(T) + step - 1) / step * step;
    T* buffer = static_cast<T*>(HeapAlloc(heap_, 0, bytes));
    if (buffer) *capacity = static_cast<int>(bytes / sizeof(T));
    return buffer;
  }

  void Free() {
    if (ownsBuffer_ && items_) HeapFree(heap_, 0, items_);
    items_ = nullptr;
    capacity_ = 0;
  }

  HANDLE heap_;
  T* items_ = nullptr;
  int count_ = 0;
  int capacity_ = 0;
  bool ownsBuffer_ = true;
};

}  // namespace framework
