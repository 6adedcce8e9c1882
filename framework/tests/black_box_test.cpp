// The test library used only through the registry: from a second process, and in this one with
// aggregation and unloading.
#include <gtest/gtest.h>

#include <interfaces/framework/class_id.h>

#include "test_library.h"
#include "test_outer.h"
#include "test_sink.h"
#include "testlib/testlib_interfaces.h"

namespace framework {

namespace {

TEST(BlackBoxTest, SecondProcessCreatesObjectsFromTheRegistryAlone) {
  RegisteredTestLibrary library;
  ASSERT_EQ(library.registered(), S_OK);
  EXPECT_EQ(test_support::RunProgram("framework_client"), 0);
}

TEST(BlackBoxTest, AggregationThroughTheRuntimeKeepsTheOuterIdentity) {
  RegisteredTestLibrary library;
  ASSERT_EQ(library.registered(), S_OK);
  bool destroyed = false;
  auto* outer = new TestOuter(&destroyed);
  ComPtr<IUnknown> outerHeld = ComPtr<IUnknown>::Adopt(outer);
  void* refused = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(CLSID_FrameworkTestReporter, outer, CLSCTX_INPROC_SERVER,
                             IID_IFrameworkTestReporter, &refused),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(refused, nullptr);
  ASSERT_EQ(outer->AggregateByClass(CLSID_FrameworkTestReporter), S_OK);

  ComPtr<IFrameworkTestReporter> reporter = QueryAs<IFrameworkTestReporter>(outer);
  ComPtr<IClassID> classId = QueryAs<IClassID>(outer);
  ComPtr<ISupportErrorInfo> support = QueryAs<ISupportErrorInfo>(reporter.get());
  ASSERT_TRUE(reporter && classId && support);
  for (IUnknown* face :
       {static_cast<IUnknown*>(reporter.get()), static_cast<IUnknown*>(classId.get()),
        static_cast<IUnknown*>(support.get())}) {
    EXPECT_EQ(QueryAs<IUnknown>(face).get(), outerHeld.get());
  }
  BString progId;
  ASSERT_EQ(classId->GetProgID(&progId), S_OK);
  EXPECT_STREQ(progId.get(), L"OvixFrameworkTest.Reporter.1");

  outerHeld = nullptr;
  reporter = nullptr;
  support = nullptr;
  EXPECT_FALSE(destroyed);  // the tear-off holds the outer object
  classId = nullptr;
  EXPECT_TRUE(destroyed);
}

TEST(BlackBoxTest, EventsReachSinksAdvisedThroughTheRuntime) {
  RegisteredTestLibrary library;
  ASSERT_EQ(library.registered(), S_OK);
  ComPtr<IFrameworkTestEventSource> source;
  ASSERT_EQ(CoCreateInstance(CLSID_FrameworkTestEventSource, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IFrameworkTestEventSource, source.put_void()),
            S_OK);
  ComPtr<IConnectionPointContainer> container = QueryAs<IConnectionPointContainer>(source.get());
  ASSERT_TRUE(container);
  ComPtr<IConnectionPoint> point;
  ASSERT_EQ(container->FindConnectionPoint(IID_IFrameworkTestEvents, point.put()), S_OK);
  TestSink a, b;
  DWORD ca = 0, cb = 0;
  ASSERT_EQ(point->Advise(&a, &ca), S_OK);
  ASSERT_EQ(point->Advise(&b, &cb), S_OK);
  b.unadviseFrom = point.get();  // leaves during the first walk
  b.cookie = cb;
  source->Fire(1);
  source->Fire(2);
  EXPECT_EQ(a.received, (std::vector<LONG>{1, 2}));
  EXPECT_EQ(b.received, std::vector<LONG>{1});
  EXPECT_EQ(b.count, 0u);
  EXPECT_EQ(point->Unadvise(ca), S_OK);
}

}  // namespace

}  // namespace framework
