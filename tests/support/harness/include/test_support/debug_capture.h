// Collects the platform's debug output while it lives.
#pragma once
#include <string>
#include <vector>

namespace test_support {

class DebugCapture {
 public:
  DebugCapture();
  ~DebugCapture();
  DebugCapture(const DebugCapture&) = delete;
  DebugCapture& operator=(const DebugCapture&) = delete;

  const std::vector<std::wstring>& lines() const { return lines_; }
  void clear() { lines_.clear(); }

 private:
  static void Receive(const wchar_t* text, void* context);
  std::vector<std::wstring> lines_;
};

}  // namespace test_support
