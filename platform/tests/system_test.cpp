#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <platform/debug.h>
#include <platform/files.h>
#include <platform/text.h>
#include <platform/threads.h>
#include <test_support/debug_capture.h>
#include <test_support/temp_registry.h>

namespace {

// Sets or removes an environment variable for a scope.
class EnvironmentVariable {
 public:
  EnvironmentVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) previous_ = old, had_ = true;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvironmentVariable() {
    if (had_) {
      setenv(name_.c_str(), previous_.c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  EnvironmentVariable(const EnvironmentVariable&) = delete;
  EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

 private:
  std::string name_;
  std::string previous_;
  bool had_ = false;
};

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EXPECT_TRUE(TryEnterCriticalSection(&section));  // the owner enters again
  auto tryFromOtherThread = [&] {
    BOOL entered = FALSE;
    std::thread([&] {
      entered = TryEnterCriticalSection(&section);
      if (entered) LeaveCriticalSection(&section);
    }).join();
    return entered;
  };
  EXPECT_FALSE(tryFromOtherThread());
  LeaveCriticalSection(&section);
  EXPECT_FALSE(tryFromOtherThread());  // still held once
  LeaveCriticalSection(&section);
  EXPECT_TRUE(tryFromOtherThread());

  int counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        CriticalSectionLock lock(section);
        ++counter;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 40000);
  DeleteCriticalSection(&section);
}

TEST(Threads, IdentifiersAreStablePerThreadAndDistinct) {
  DWORD mine = GetCurrentThreadId();
  EXPECT_NE(mine, 0u);
  EXPECT_EQ(GetCurrentThreadId(), mine);
  std::set<DWORD> ids{mine};
  std::vector<DWORD> seen(4);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&seen, i] {
      seen[i] = GetCurrentThreadId();
      EXPECT_EQ(GetCurrentThreadId(), seen[i]);
    });
  }
  for (auto& t : threads) t.join();
  ids.insert(seen.begin(), seen.end());
  EXPECT_EQ(ids.size(), 5u);
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
}

TEST(DebugOutput, CapturedAlwaysWrittenToStandardErrorOnlyWhenAsked) {
  struct Case {
    const char* setting;
    bool written;
  };
  for (const Case& c : {Case{nullptr, false}, Case{"", false}, Case{"1", true}}) {
    SCOPED_TRACE(c.setting ? c.setting : "unset");
    EnvironmentVariable variable("OVIX_DEBUG_OUTPUT", c.setting);
    test_support::DebugCapture capture;
    testing::internal::CaptureStderr();
    OutputDebugStringW(L"wide \u00e9\n");
    OutputDebugStringA("narrow \xc3\xa9\n");
    OutputDebugStringW(nullptr);
    std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, c.written ? "wide \xc3\xa9\nnarrow \xc3\xa9\n" : "");
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0], L"wide \u00e9\n");
    EXPECT_EQ(capture.lines()[1], L"narrow \u00e9\n");
  }
}

TEST(Text, CaseInsensitiveComparisonsFoldToLowerCase) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    int sign;
  };
  for (const Case& c : {Case{L"Hello", L"hELLO", 0}, Case{L"\u00c9t\u00e9", L"\u00e9T\u00c9", 0},
                        Case{L"apple", L"Banana", -1}, Case{L"b", L"A", 1}, Case{L"ab", L"abc", -1},
                        // '_' lies between the upper- and lower-case letters.
                        Case{L"_", L"A", -1}, Case{L"", L"", 0}}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.a) + L" / " + c.b));
    int r = _wcsicmp(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
  }
  EXPECT_EQ(_wcsnicmp(L"prefixOne", L"PREFIXtwo", 6), 0);
  EXPECT_NE(_wcsnicmp(L"prefixOne", L"PREFIXtwo", 7), 0);
  EXPECT_EQ(_stricmp("Key", "kEY"), 0);
  EXPECT_LT(_stricmp("_", "A"), 0);
  wchar_t text[] = L"mixed \u00e9 Case";
  EXPECT_EQ(_wcsupr(text), text);
  EXPECT_STREQ(text, L"MIXED \u00c9 CASE");
}

TEST(Text, MultibyteConversionIsUtf8) {
  const char* utf8 = "h\xc3\xa9llo \xe2\x82\xac \xf0\x9f\x99\x82";
  const wchar_t* wide = L"h\u00e9llo \u20ac \U0001F642";
  ASSERT_EQ(Mwmbstowcs(nullptr, utf8, 0), std::wcslen(wide));
  wchar_t buffer[32];
  ASSERT_EQ(Mwmbstowcs(buffer, utf8, 32), std::wcslen(wide));
  EXPECT_STREQ(buffer, wide);
  ASSERT_EQ(Mwwcstombs(nullptr, wide, 0), std::strlen(utf8));
  char bytes[32];
  ASSERT_EQ(Mwwcstombs(bytes, wide, 32), std::strlen(utf8));
  EXPECT_STREQ(bytes, utf8);

  EXPECT_EQ(Mwmbstowcs(buffer, "bad \xc3", 32), static_cast<size_t>(-1));
  EXPECT_EQ(Mwmbstowcs(buffer, "bad \xff", 32), static_cast<size_t>(-1));
  const wchar_t surrogate[] = {L'a', static_cast<wchar_t>(0xD800), 0};
  EXPECT_EQ(Mwwcstombs(bytes, surrogate, 32), static_cast<size_t>(-1));
}

TEST(Files, TemporaryPathEndsWithASlash) {
  wchar_t buffer[MAX_PATH];
  {
    EnvironmentVariable tmp("TMPDIR", "/var/tmp");
    ASSERT_EQ(GetTempPathW(MAX_PATH, buffer), 9u);
    EXPECT_STREQ(buffer, L"/var/tmp/");
    // Too small: the size needed, terminator included.
    EXPECT_EQ(GetTempPathW(9, buffer), 10u);
  }
  EnvironmentVariable unset("TMPDIR", nullptr);
  ASSERT_EQ(GetTempPathW(MAX_PATH, buffer), 5u);
  EXPECT_STREQ(buffer, L"/tmp/");
}

TEST(Files, CurrentDirectoryCanBeChangedAndRead) {
  test_support::TempFolder folder;
  char* resolved = realpath(folder.path().c_str(), nullptr);
  ASSERT_NE(resolved, nullptr);
  std::string expected = resolved;
  std::free(resolved);

  DWORD needed = GetCurrentDirectoryW(0, nullptr);
  ASSERT_GT(needed, 1u);
  std::wstring previous(needed, L'\0');
  ASSERT_EQ(GetCurrentDirectoryW(needed, previous.data()), needed - 1);
  previous.resize(needed - 1);

  ASSERT_TRUE(SetCurrentDirectoryW(folder.wpath().c_str()));
  wchar_t buffer[PATH_MAX];
  DWORD length = GetCurrentDirectoryW(PATH_MAX, buffer);
  EXPECT_EQ(std::wstring(buffer, length), std::wstring(expected.begin(), expected.end()));
  EXPECT_FALSE(SetCurrentDirectoryW(L"/no/such/folder/at/all"));
  ASSERT_TRUE(SetCurrentDirectoryW(previous.c_str()));
}

}  // namespace
