// The three row-object factories: what each kind of row answers, how they refuse aggregation, and
// that a refused request leaves no object behind.
#include <gtest/gtest.h>

#include <ids/strataform/type_library.h>
#include <interfaces/framework/class_id.h>
#include <platform/com_ptr.h>

#include <framework/module.h>

#include "module/row_class_factories.h"

namespace recordkit {

namespace {

struct RowKind {
  const char* name;
  IClassFactory* (*make)();
  const CLSID* clsid;
  bool object;
  bool feature;
};

const RowKind kKinds[] = {
    {"Row", [] { return static_cast<IClassFactory*>(new RowClassFactory()); }, &CLSID_Row, false,
     false},
    {"Object", [] { return static_cast<IClassFactory*>(new ObjectClassFactory()); }, &CLSID_Object,
     true, false},
    {"Feature", [] { return static_cast<IClassFactory*>(new FeatureClassFactory()); },
     &CLSID_Feature, true, true},
};

class Outer final : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++count; }
  ULONG Release() override { return --count; }
  ULONG count = 1;
};

TEST(RowFactoriesTest, EachKindAnswersItsInterfacesAndClassIdentifier) {
  for (const RowKind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    ComPtr<IClassFactory> factory = ComPtr<IClassFactory>::Adopt(kind.make());
    ComPtr<IRow> row;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IRow, row.put_void()), S_OK);
    ComPtr<IObject> object;
    ComPtr<IFeature> feature;
    EXPECT_EQ(row->QueryInterface(IID_IObject, object.put_void()),
              kind.object ? S_OK : E_NOINTERFACE);
    EXPECT_EQ(row->QueryInterface(IID_IFeature, feature.put_void()),
              kind.feature ? S_OK : E_NOINTERFACE);
    ComPtr<IClassID> classId;
    ASSERT_EQ(row->QueryInterface(IID_IClassID, classId.put_void()), S_OK);
    CLSID reported = GUID_NULL;
    ASSERT_EQ(classId->GetCLSID(&reported), S_OK);
    EXPECT_EQ(reported, *kind.clsid);
    // Creating straight for the interface the kind lacks is refused and leaves nothing alive.
    LONG locks = framework::g_lockCount;
    void* refused = reinterpret_cast<void*>(1);
    EXPECT_EQ(
        factory->CreateInstance(nullptr, kind.feature ? IID_IClassFactory : IID_IFeature, &refused),
        E_NOINTERFACE);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(framework::g_lockCount, locks);
  }
}

TEST(RowFactoriesTest, AggregationIsRefusedWithInvalidArgumentUnlessForIUnknown) {
  for (const RowKind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    ComPtr<IClassFactory> factory = ComPtr<IClassFactory>::Adopt(kind.make());
    Outer outer;
    LONG locks = framework::g_lockCount;
    void* refused = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->CreateInstance(&outer, IID_IRow, &refused), E_INVALIDARG);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(framework::g_lockCount, locks);

    IUnknown* inner = nullptr;
    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&inner)),
              S_OK);
    EXPECT_EQ(framework::g_lockCount, locks + 1);
    // The interfaces the inner object hands out count on the outer object.
    IRow* row = nullptr;
    ASSERT_EQ(inner->QueryInterface(IID_IRow, reinterpret_cast<void**>(&row)), S_OK);
    EXPECT_EQ(outer.count, 2u);
    row->Release();
    EXPECT_EQ(outer.count, 1u);
    EXPECT_EQ(inner->Release(), 0u);
    EXPECT_EQ(framework::g_lockCount, locks);
  }
}

TEST(RowFactoriesTest, TheCallerHoldsTheOnlyReference) {
  ComPtr<IClassFactory> factory = ComPtr<IClassFactory>::Adopt(new FeatureClassFactory());
  LONG locks = framework::g_lockCount;
  IRow* row = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IRow, reinterpret_cast<void**>(&row)), S_OK);
  EXPECT_EQ(row->Release(), 0u);
  EXPECT_EQ(framework::g_lockCount, locks);
}

}  // namespace

}  // namespace recordkit
