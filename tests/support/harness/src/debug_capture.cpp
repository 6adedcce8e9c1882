#include <test_support/debug_capture.h>

#include <platform/testing.h>

namespace test_support {

DebugCapture::DebugCapture() { PlatformCaptureDebugOutput(&DebugCapture::Receive, this); }

DebugCapture::~DebugCapture() { PlatformCaptureDebugOutput(nullptr, nullptr); }

void DebugCapture::Receive(const wchar_t* text, void* context) {
  static_cast<DebugCapture*>(context)->lines_.emplace_back(text ? text : L"");
}

}  // namespace test_support
