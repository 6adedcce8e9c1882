// Class factories, singleton factories and the component table.
#include <gtest/gtest.h>

#include <thread>

#include <platform/windows.h>

#include <framework/component_table.h>
#include <framework/module.h>
#include "test_outer.h"
#include "unit_classes.h"

namespace framework {

namespace {

ComPtr<IClassFactory> FactoryOf(REFCLSID clsid) {
  ComPtr<IClassFactory> factory;
  EXPECT_EQ(ZyqGetClassObject(clsid, IID_IClassFactory, factory.put_void()), S_OK);
  return factory;
}

TEST(ComponentTableTest, ClassesOutsideTheTableAndCategoryRecordsAreNotAvailable) {
  for (const CLSID* clsid : {&CLSID_FrameworkUnitOther, &CATID_FrameworkUnitCategory}) {
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(ZyqGetClassObject(*clsid, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
  }
  EXPECT_EQ(ZyqGetClassObject(CLSID_FrameworkUnitPlain, IID_IClassFactory, nullptr), E_POINTER);
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(ZyqGetClassObject(CLSID_FrameworkUnitPlain, IID_IStream, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
}

TEST(ClassFactoryTest, CreatesAnObjectPerCallAndChecksItsArguments) {
  ComPtr<IClassFactory> factory = FactoryOf(CLSID_FrameworkUnitPlain);
  ComPtr<IFrameworkTestValue> a, b;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IFrameworkTestValue, a.put_void()), S_OK);
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IFrameworkTestValue, b.put_void()), S_OK);
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(factory->QueryInterface(IID_IClassFactory, nullptr), E_POINTER);
}

TEST(ClassFactoryTest, MissingInterfaceLeavesNoObjectAlive) {
  ComPtr<IClassFactory> factory = FactoryOf(CLSID_FrameworkUnitPlain);
  g_unitEvents = {};
  LONG before = g_lockCount;
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IStream, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(g_lockCount, before);
  EXPECT_EQ(g_unitEvents.destroyed, 1);
  EXPECT_EQ(g_unitEvents.finalReleased, 0);  // destroyed directly
}

TEST(ClassFactoryTest, AggregationOnlyThroughIUnknown) {
  ComPtr<IClassFactory> factory = FactoryOf(CLSID_FrameworkUnitPlain);
  bool destroyed = false;
  auto* outer = new TestOuter(&destroyed);
  ComPtr<IUnknown> outerHeld = ComPtr<IUnknown>::Adopt(outer);
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->CreateInstance(outer, IID_IFrameworkTestValue, &object),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(object, nullptr);

  ASSERT_EQ(outer->Aggregate(factory.get()), S_OK);
  EXPECT_EQ(outer->count(), 1u);  // the inner object holds no reference on its outer
  auto* inner = dynamic_cast<UnitPlain*>(
      static_cast<IFrameworkTestValue*>(QueryAs<IFrameworkTestValue>(outer).get()));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->RefCount(), 1);
  EXPECT_EQ(outer->inner(), inner->NonDelegatingUnknown());
  outerHeld = nullptr;
  EXPECT_TRUE(destroyed);
}

TEST(ClassFactoryTest, LockServerPinsTheModule) {
  ComPtr<IClassFactory> factory = FactoryOf(CLSID_FrameworkUnitPlain);
  ASSERT_EQ(ZyqCanUnloadNow(), S_OK);
  factory->LockServer(TRUE);
  EXPECT_EQ(ZyqCanUnloadNow(), S_FALSE);
  EXPECT_EQ(ZyqCanUnloadNowNoUnload(), S_FALSE);
  factory->LockServer(FALSE);
  EXPECT_EQ(ZyqCanUnloadNow(), S_OK);
  EXPECT_EQ(ZyqCanUnloadNowNoUnload(), S_FALSE);
}

TEST(SingletonClassFactoryTest, OneInstancePerThread) {
  ComPtr<IClassFactory> factory = FactoryOf(CLSID_FrameworkUnitSingleton);
  ComPtr<IUnknown> a, b;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, a.put_void()), S_OK);
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, b.put_void()), S_OK);
  EXPECT_EQ(a.get(), b.get());

  IUnknown* other = nullptr;
  std::thread worker([&] {
    ComPtr<IUnknown> mine;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, mine.put_void()), S_OK);
    other = mine.get();
    mine = nullptr;
    ZyqCanUnloadNow();  // lets the worker's instance go before the thread ends
  });
  worker.join();
  EXPECT_NE(other, a.get());

  void* object = reinterpret_cast<void*>(1);
  bool destroyed = false;
  auto* outer = new TestOuter(&destroyed);
  EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, &object), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(object, nullptr);
  outer->Release();
  EXPECT_TRUE(QueryAs<ISingleton>(factory.get()));
  a = nullptr;
  b = nullptr;
  ZyqCanUnloadNow();
}

TEST(SingletonClassFactoryTest, UnloadCheckKeepsAHeldInstanceAndDropsAnUnusedOne) {
  ComPtr<IClassFactory> factory = FactoryOf(CLSID_FrameworkUnitSingleton);
  g_unitEvents = {};
  ComPtr<IFrameworkTestValue> held;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IFrameworkTestValue, held.put_void()), S_OK);
  held->put_Value(9);
  EXPECT_EQ(ZyqCanUnloadNow(), S_FALSE);
  EXPECT_EQ(g_unitEvents.destroyed, 0);

  ComPtr<IFrameworkTestValue> again;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IFrameworkTestValue, again.put_void()), S_OK);
  LONG value = 0;
  again->get_Value(&value);
  EXPECT_EQ(value, 9);

  held = nullptr;
  again = nullptr;
  EXPECT_EQ(ZyqCanUnloadNow(), S_OK);
  EXPECT_EQ(g_unitEvents.destroyed, 1);
}

}  // namespace

}  // namespace framework
