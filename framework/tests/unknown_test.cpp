// The object base: queries, counts, module lock, tear-offs, aggregation and destruction.
#include <gtest/gtest.h>

#include <interfaces/framework/class_id.h>
#include <platform/windows.h>

#include <framework/class_factory.h>
#include <framework/module.h>
#include "test_outer.h"
#include "unit_classes.h"

namespace framework {

namespace {

// A new UnitPlain (or UnitNamed) held through its own identity.
template <class T = UnitPlain>
ComPtr<IUnknown> Make() {
  auto* object = new T(nullptr);
  return ComPtr<IUnknown>::Adopt(object->NonDelegatingUnknown());
}

TEST(UnknownTest, NullOutPointerAnswersEPointerAndKeepsTheCount) {
  auto* object = new UnitPlain(nullptr);
  ComPtr<IUnknown> held = ComPtr<IUnknown>::Adopt(object->NonDelegatingUnknown());
  for (const IID* iid :
       {&IID_IUnknown, &IID_IFrameworkTestValue, &IID_IClassID, &IID_ISupportErrorInfo}) {
    EXPECT_EQ(held->QueryInterface(*iid, nullptr), E_POINTER);
  }
  EXPECT_EQ(object->RefCount(), 1);
}

TEST(UnknownTest, SupportErrorInfoOnlyForClassesWithAProgID) {
  ComPtr<IUnknown> plain = Make<UnitPlain>();
  void* answer = reinterpret_cast<void*>(1);
  EXPECT_EQ(plain->QueryInterface(IID_ISupportErrorInfo, &answer), E_NOINTERFACE);
  EXPECT_EQ(answer, nullptr);

  ComPtr<IUnknown> named = Make<UnitNamed>();
  ComPtr<ISupportErrorInfo> support;
  ASSERT_EQ(named->QueryInterface(IID_ISupportErrorInfo, support.put_void()), S_OK);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IFrameworkTestValue), S_OK);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IStream), S_OK);  // also one it lacks
  EXPECT_EQ(QueryAs<IUnknown>(support.get()).get(), named.get());
}

TEST(UnknownTest, EachObjectHoldsOneModuleLock) {
  LONG before = g_lockCount;
  {
    ComPtr<IUnknown> a = Make();
    EXPECT_EQ(g_lockCount, before + 1);
    ComPtr<IUnknown> b = Make();
    EXPECT_EQ(g_lockCount, before + 2);
  }
  EXPECT_EQ(g_lockCount, before);
}

TEST(UnknownTest, EveryClassIDQueryMakesATearOffThatKeepsTheOwnerAlive) {
  g_unitEvents = {};
  auto* object = new UnitNamed(nullptr);
  ComPtr<IUnknown> owner = ComPtr<IUnknown>::Adopt(object->NonDelegatingUnknown());
  ComPtr<IClassID> first, second;
  ASSERT_EQ(owner->QueryInterface(IID_IClassID, first.put_void()), S_OK);
  ASSERT_EQ(owner->QueryInterface(IID_IClassID, second.put_void()), S_OK);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(object->RefCount(), 3);

  CLSID clsid = GUID_NULL;
  EXPECT_EQ(first->GetCLSID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_FrameworkUnitPlain);
  EXPECT_EQ(first->GetProgID(nullptr), E_POINTER);
  EXPECT_EQ(QueryAs<IUnknown>(first.get()).get(), owner.get());  // the tear-off keeps the identity

  owner = nullptr;
  first = nullptr;
  EXPECT_EQ(g_unitEvents.destroyed, 0);
  second = nullptr;
  EXPECT_EQ(g_unitEvents.destroyed, 1);
}

TEST(UnknownTest, ClassWithoutIdentifierWritesNullAndFails) {
  ComPtr<IUnknown> plain = Make<UnitPlain>();
  ComPtr<IClassID> classId;
  ASSERT_EQ(plain->QueryInterface(IID_IClassID, classId.put_void()), S_OK);
  CLSID clsid = CLSID_FrameworkUnitOther;
  EXPECT_TRUE(FAILED(classId->GetCLSID(&clsid)));
  EXPECT_EQ(clsid, GUID_NULL);
  BSTR progId = reinterpret_cast<BSTR>(1);
  EXPECT_EQ(classId->GetProgID(&progId), E_FAIL);
  EXPECT_EQ(progId, nullptr);
}

TEST(UnknownTest, FinalReleaseRunsOnceBeforeTheDestructor) {
  g_unitEvents = {};
  ComPtr<IUnknown> object = Make();
  ComPtr<IFrameworkTestValue> value = QueryAs<IFrameworkTestValue>(object.get());
  object = nullptr;
  EXPECT_EQ(g_unitEvents.finalReleased, 0);
  value = nullptr;
  EXPECT_EQ(g_unitEvents.finalReleased, 1);
  EXPECT_EQ(g_unitEvents.destroyed, 1);
  EXPECT_TRUE(g_unitEvents.finalReleaseBeforeDestructor);
}

// Takes and drops references on itself while it is being destroyed.
class SelfReferencing : public UnitPlain {
 public:
  using UnitPlain::UnitPlain;
  void FinalRelease() override {
    UnitPlain::FinalRelease();
    ComPtr<IFrameworkTestValue> self = QueryAs<IFrameworkTestValue>(NonDelegatingUnknown());
    EXPECT_TRUE(self);
  }
  ~SelfReferencing() override { ComPtr<IUnknown> again(NonDelegatingUnknown()); }
};

TEST(UnknownTest, ReferencesTakenDuringDestructionDoNotDestroyTwice) {
  g_unitEvents = {};
  { ComPtr<IUnknown> object = Make<SelfReferencing>(); }
  EXPECT_EQ(g_unitEvents.finalReleased, 1);
  EXPECT_EQ(g_unitEvents.destroyed, 1);
}

TEST(UnknownTest, AggregatedObjectShowsTheOuterIdentityOnEveryInterfaceAndTearOff) {
  bool outerDestroyed = false;
  g_unitEvents = {};
  auto* outer = new TestOuter(&outerDestroyed);
  ClassFactory<UnitNamed> factory;
  ASSERT_EQ(outer->Aggregate(&factory), S_OK);
  ComPtr<IUnknown> outerHeld = ComPtr<IUnknown>::Adopt(outer);

  ComPtr<IFrameworkTestValue> value;
  ASSERT_EQ(outer->QueryInterface(IID_IFrameworkTestValue, value.put_void()), S_OK);
  ComPtr<IClassID> classId = QueryAs<IClassID>(value.get());
  ComPtr<ISupportErrorInfo> support = QueryAs<ISupportErrorInfo>(value.get());
  ASSERT_TRUE(classId && support);
  for (IUnknown* face : {static_cast<IUnknown*>(value.get()), static_cast<IUnknown*>(classId.get()),
                         static_cast<IUnknown*>(support.get())}) {
    EXPECT_EQ(QueryAs<IUnknown>(face).get(), outerHeld.get());
  }

  // A client left holding only a tear-off still reaches a living outer object.
  outerHeld = nullptr;
  value = nullptr;
  support = nullptr;
  EXPECT_FALSE(outerDestroyed);
  ComPtr<IFrameworkTestValue> again = QueryAs<IFrameworkTestValue>(classId.get());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->put_Value(5), S_OK);
  again = nullptr;
  classId = nullptr;
  EXPECT_TRUE(outerDestroyed);
  EXPECT_EQ(g_unitEvents.destroyed, 1);
}

}  // namespace

}  // namespace framework
