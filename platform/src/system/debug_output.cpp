// Debug output: silent unless OVIX_DEBUG_OUTPUT is set to a non-empty value, then written to
// standard error in UTF-8. A sink installed by a test receives every text in any case.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <platform/debug.h>
#include <platform/guarded.h>
#include <platform/testing.h>

#include "system/text_convert.h"

namespace {

// Recursive, so that a sink may itself write debug output.
std::recursive_mutex& SinkMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}
DebugOutputSink g_sink = nullptr;
void* g_sinkContext = nullptr;

bool WritesToStandardError() {
  const char* value = std::getenv("OVIX_DEBUG_OUTPUT");
  return value && *value;
}

}  // namespace

void PlatformCaptureDebugOutput(DebugOutputSink sink, void* context) {
  std::lock_guard lock(SinkMutex());
  g_sink = sink;
  g_sinkContext = context;
}

void OutputDebugStringW(LPCWSTR text) {
  if (!text) return;
  {
    std::lock_guard lock(SinkMutex());
    if (g_sink) g_sink(text, g_sinkContext);
  }
  if (WritesToStandardError()) {
    // Debug output never fails its caller.
    Guarded([&] {
      if (auto narrow = platform::ToUtf8(text)) std::fputs(narrow->c_str(), stderr);
    });
  }
}

void OutputDebugStringA(LPCSTR text) {
  if (!text) return;
  Guarded([&] {
    auto wide = platform::FromUtf8(text);
    // Bytes that are not UTF-8 are passed on one per character rather than lost.
    if (!wide) wide.emplace(text, text + std::strlen(text));
    OutputDebugStringW(wide->c_str());
  });
}
