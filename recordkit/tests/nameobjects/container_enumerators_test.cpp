// The enumerators that walk the classes of a container by index.
#include <test_support/table_operations.h>
#include <interfaces/geodatabase/datasets.h>

#include "name_test_support.h"

namespace recordkit {

namespace {

// A feature class that is also a dataset with a name.
class NamedClass final : public IFeatureClass, public IDataset {
 public:
  explicit NamedClass(std::wstring name) : name_(std::move(name)) {}
  NAME_TEST_COUNTED_UNKNOWN
  HRESULT get_ObjectClassID(LONG* id) override {
    *id = -1;
    return S_OK;
  }
  HRESULT get_Name(BSTR* name) override {
    *name = SysAllocString(name_.c_str());
    return S_OK;
  }
  HRESULT get_FullName(IName**) override { return E_NOTIMPL; }
  HRESULT get_Type(ovixDatasetType*) override { return E_NOTIMPL; }
  HRESULT get_Workspace(IWorkspace**) override { return E_NOTIMPL; }
  OVIX_TEST_DATASET_UPKEEP_REFUSED
  OVIX_TEST_RELATIONSHIP_CLASSES_REFUSED
  OVIX_TEST_FEATURE_CLASS_OPERATIONS_REFUSED

 private:
  void* Find(REFIID riid) {
    if (riid == IID_IUnknown || riid == IID_IFeatureClass || riid == IID_IObjectClass) {
      return static_cast<IFeatureClass*>(this);
    }
    if (riid == IID_IDataset) return static_cast<IDataset*>(this);
    return nullptr;
  }
  std::wstring name_;
  ULONG count_ = 1;
};

// A container of named classes; the class at `failAt` cannot be given. The extended walk counts
// only the first `exCount` classes; `offersEx` decides whether it is offered at all.
class Container final : public IFeatureClassContainer,
                        public IFeatureClassContainerEx,
                        public IObjectClassContainer,
                        public IObjectClassContainerImpl {
 public:
  Container(std::vector<std::wstring> names, LONG failAt, bool offersEx)
      : names_(std::move(names)), failAt_(failAt), offersEx_(offersEx) {}
  NAME_TEST_COUNTED_UNKNOWN
  HRESULT get_ClassCount(LONG* count) override {
    *count = static_cast<LONG>(names_.size());
    return S_OK;
  }
  HRESULT get_Class(LONG index, IFeatureClass** featureClass) override {
    return Give(index, featureClass);
  }
  HRESULT get_ClassByName(BSTR, IFeatureClass**) override { return E_NOTIMPL; }
  HRESULT get_ClassCountEx(LONG* count) override {
    *count = 1;
    return S_OK;
  }
  HRESULT get_ClassEx(LONG index, IFeatureClass** featureClass) override {
    return Give(index, featureClass);
  }
  HRESULT get_ClassByNameEx(BSTR, IFeatureClass**) override { return E_NOTIMPL; }
  HRESULT get_ObjectClassCount(LONG* count) override { return get_ClassCount(count); }
  HRESULT get_ObjectClass(LONG index, IObjectClass** objectClass) override {
    IFeatureClass* featureClass = nullptr;
    HRESULT hr = Give(index, &featureClass);
    *objectClass = featureClass;
    return hr;
  }

 private:
  HRESULT Give(LONG index, IFeatureClass** featureClass) {
    *featureClass = nullptr;
    if (index == failAt_) return E_ACCESSDENIED;
    if (index < 0 || index >= static_cast<LONG>(names_.size())) return E_INVALIDARG;
    *featureClass = new NamedClass(names_[static_cast<size_t>(index)]);
    return S_OK;
  }
  void* Find(REFIID riid) {
    if (riid == IID_IUnknown || riid == IID_IFeatureClassContainer)
      return static_cast<IFeatureClassContainer*>(this);
    if (riid == IID_IFeatureClassContainerEx && offersEx_)
      return static_cast<IFeatureClassContainerEx*>(this);
    if (riid == IID_IObjectClassContainer) return static_cast<IObjectClassContainer*>(this);
    if (riid == IID_IObjectClassContainerImpl) return static_cast<IObjectClassContainerImpl*>(this);
    return nullptr;
  }
  std::vector<std::wstring> names_;
  LONG failAt_;
  bool offersEx_;
  ULONG count_ = 1;
};

std::wstring NameOf(IUnknown* object) {
  ComPtr<IDataset> dataset = QueryAs<IDataset>(object);
  BString name;
  if (!dataset || FAILED(dataset->get_Name(&name))) return L"?";
  return name.get() ? name.get() : L"";
}

// Each answer of the walk: the class's name, "end" or the failure.
template <class Walk>
std::vector<std::wstring> Steps(Walk walk, int count) {
  std::vector<std::wstring> steps;
  for (int i = 0; i < count; ++i) {
    ComPtr<IUnknown> item;
    HRESULT hr = walk(&item);
    steps.push_back(hr == S_OK ? NameOf(item.get()) : hr == S_FALSE ? L"end" : L"failed");
  }
  return steps;
}

class ContainerEnumeratorTest : public NameTest {
 protected:
  static ComPtr<Container> Classes(std::vector<std::wstring> names, LONG failAt = -1,
                                   bool offersEx = true) {
    return ComPtr<Container>::Adopt(new Container(std::move(names), failAt, offersEx));
  }
};

TEST_F(ContainerEnumeratorTest, FeatureClassesComeByIndexAndAFailedOneIsPassedOver) {
  ComPtr<IFeatureClassContainerEnumImpl> impl =
      New<IFeatureClassContainerEnumImpl>(CLSID_FeatureClassContainerEnumImpl);
  ComPtr<IEnumFeatureClass> classes = QueryAs<IEnumFeatureClass>(impl.get());
  ComPtr<IEnumDataset> datasets = QueryAs<IEnumDataset>(impl.get());
  ComPtr<IFeatureClass> unbound;
  EXPECT_EQ(classes->Next(unbound.put()), E_FAIL);

  auto container = Classes({L"a", L"b", L"c", L"d"}, 2);
  ASSERT_EQ(impl->putref_FeatureClassContainer(-1, container.get()), S_OK);
  auto byClass = [&](ComPtr<IUnknown>* item) {
    ComPtr<IFeatureClass> next;
    HRESULT hr = classes->Next(next.put());
    *item = QueryAs<IUnknown>(next.get());
    return hr;
  };
  auto byDataset = [&](ComPtr<IUnknown>* item) {
    ComPtr<IDataset> next;
    HRESULT hr = datasets->Next(next.put());
    *item = QueryAs<IUnknown>(next.get());
    return hr;
  };
  EXPECT_EQ(Steps(byClass, 1), std::vector<std::wstring>{L"a"});
  // Both walks share one position.
  EXPECT_EQ(Steps(byDataset, 5),
            (std::vector<std::wstring>{L"b", L"failed", L"d", L"end", L"end"}));
  ASSERT_EQ(classes->Reset(), S_OK);
  EXPECT_EQ(Steps(byClass, 2), (std::vector<std::wstring>{L"a", L"b"}));

  // The extended walk counts as the container counts for its own use.
  ASSERT_EQ(impl->putref_FeatureClassContainer(0, container.get()), S_OK);
  EXPECT_EQ(Steps(byClass, 2), (std::vector<std::wstring>{L"a", L"end"}));
  EXPECT_EQ(impl->putref_FeatureClassContainer(0, Classes({L"x"}, -1, false).get()), E_POINTER);
  EXPECT_EQ(impl->putref_FeatureClassContainer(-1, nullptr), E_POINTER);
  EXPECT_EQ(Steps(byClass, 1), std::vector<std::wstring>{L"end"});
}

TEST_F(ContainerEnumeratorTest, ObjectClassesOfAnEmptyAndAFilledContainer) {
  ComPtr<IObjectClassContainerEnumImpl> impl =
      New<IObjectClassContainerEnumImpl>(CLSID_ObjectClassContainerEnumImpl);
  ComPtr<IEnumObjectClass> classes = QueryAs<IEnumObjectClass>(impl.get());
  auto walk = [&](ComPtr<IUnknown>* item) {
    ComPtr<IObjectClass> next;
    HRESULT hr = classes->Next(next.put());
    *item = QueryAs<IUnknown>(next.get());
    return hr;
  };
  ASSERT_EQ(impl->putref_ObjectClassContainer(Classes({}).get()), S_OK);
  EXPECT_EQ(Steps(walk, 1), std::vector<std::wstring>{L"end"});
  ASSERT_EQ(impl->putref_ObjectClassContainer(Classes({L"p", L"q"}).get()), S_OK);
  EXPECT_EQ(Steps(walk, 3), (std::vector<std::wstring>{L"p", L"q", L"end"}));
  // A null container drops the one bound before.
  EXPECT_EQ(impl->putref_ObjectClassContainer(nullptr), E_POINTER);
  ComPtr<IObjectClass> none;
  EXPECT_EQ(classes->Next(none.put()), E_FAIL);
  ComPtr<ISupportErrorInfo> errors = QueryAs<ISupportErrorInfo>(impl.get());
  ASSERT_TRUE(errors);
  EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IEnumObjectClass), S_OK);
}

}  // namespace

}  // namespace recordkit
