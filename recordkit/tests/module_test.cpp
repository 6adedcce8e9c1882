// recordkit's module through the registry: what registration writes, a factory for every class of
// the table, aggregation answered per kind of factory, per-thread singletons, and a second process
// that finds the classes by ProgID.
#include <gtest/gtest.h>

#include <thread>

#include <ids/strataform/categories.h>
#include <interfaces/framework/class_id.h>

#include "class_table.h"
#include "recordkit_library.h"

namespace recordkit {

namespace {

using test_support::BracedId;
using test_support::ClassesKeyExists;
using test_support::ClassesValue;

// recordkit loaded directly, for its entry points.
class LoadedRecordkit {
 public:
  LoadedRecordkit()
      : module_(LoadLibraryW(
            test_support::Widen(test_support::LibraryPath("ovix_recordkit")).c_str())) {}
  ~LoadedRecordkit() {
    if (module_) FreeLibrary(module_);
  }
  template <class Fn>
  Fn Entry(const char* name) const {
    return module_ ? reinterpret_cast<Fn>(GetProcAddress(module_, name)) : nullptr;
  }
  ComPtr<IClassFactory> Factory(REFCLSID clsid) const {
    ComPtr<IClassFactory> factory;
    auto get = Entry<DllGetClassObjectFn>("DllGetClassObject");
    if (get) get(clsid, IID_IClassFactory, factory.put_void());
    return factory;
  }

 private:
  HMODULE module_;
};

// An outer object that only holds what it aggregates.
class Outer final : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid != IID_IUnknown) return E_NOINTERFACE;
    *object = this;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++count_; }
  ULONG Release() override { return --count_; }  // lives on the test's stack

 private:
  ULONG count_ = 1;
};

TEST(RecordkitModuleTest, RegistrationFilesProgIdsCategoriesAndTheLookupService) {
  RegisteredRecordkit library;
  ASSERT_EQ(library.registered(), S_OK);
  for (const TableClass& entry : kTableClasses) {
    std::wstring id = BracedId(*entry.clsid);
    std::wstring progId = std::wstring(L"strataForm.") + entry.name;
    EXPECT_EQ(ClassesValue(progId + L"\\CLSID"), id) << progId;
    EXPECT_EQ(ClassesValue(progId + L".1\\CLSID"), id) << progId;
    EXPECT_FALSE(ClassesValue(L"CLSID\\" + id + L"\\InprocServer32").empty()) << progId;
  }
  struct Category {
    const GUID* clsid;
    const GUID* catid;
    bool expected;
  };
  const Category categories[] = {
      {&CLSID_Feature, &CATID_GeoObjects, true},
      {&CLSID_Object, &CATID_GeoObjects, true},
      {&CLSID_Row, &CATID_GeoObjects, false},
      {&CLSID_FGDCSynchronizer, &CATID_MetadataSynchronizers, true},
      {&CLSID_ObjectClassDescription, &CATID_GeoObjectClassDescriptions, true},
      {&CLSID_FeatureClassDescription, &CATID_GeoObjectClassDescriptions, true},
      {&CLSID_FieldArray, &CATID_GeoObjects, false},
  };
  for (const Category& c : categories) {
    EXPECT_EQ(ClassesKeyExists(L"CLSID\\" + BracedId(*c.clsid) + L"\\Implemented Categories\\" +
                               BracedId(*c.catid)),
              c.expected)
        << test_support::Narrow(BracedId(*c.clsid));
  }
  EXPECT_EQ(ClassesValue(L"CLSID\\" + BracedId(CLSID_GeoDatabase) + L"\\ExtendedErrors\\" +
                         BracedId(CLSID_GeoDatabaseELS)),
            L"GeoDatabase Error Lookup Service");
  // The spaced ProgID leads to the lookup service.
  CLSID found = GUID_NULL;
  ASSERT_EQ(CLSIDFromProgID(L"strataForm.GeoDatabase Error Lookup Service.1", &found), S_OK);
  EXPECT_EQ(found, CLSID_GeoDatabaseELS);

  // Unregistration takes the classes away and leaves the lookup service filed.
  ASSERT_EQ(test_support::CallLibraryEntry("ovix_recordkit", "ovixDllUnregisterServer"), S_OK);
  for (const TableClass& entry : kTableClasses) {
    EXPECT_FALSE(ClassesKeyExists(std::wstring(L"strataForm.") + entry.name))
        << test_support::Narrow(entry.name);
    EXPECT_FALSE(ClassesKeyExists(L"CLSID\\" + BracedId(*entry.clsid)))
        << test_support::Narrow(entry.name);
  }
  EXPECT_TRUE(ClassesKeyExists(L"CLSID\\" + BracedId(CLSID_GeoDatabase) + L"\\ExtendedErrors"));
}

TEST(RecordkitModuleTest, EveryClassOfTheTableIsMadeByItsFactory) {
  RegisteredRecordkit library;
  ASSERT_EQ(library.registered(), S_OK);
  LoadedRecordkit recordkit;
  for (const TableClass& entry : kTableClasses) {
    SCOPED_TRACE(test_support::Narrow(entry.name));
    ComPtr<IClassFactory> factory = recordkit.Factory(*entry.clsid);
    ASSERT_TRUE(factory);
    ComPtr<IUnknown> object;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, object.put_void()), S_OK);
    ComPtr<IClassID> classId = QueryAs<IClassID>(object.get());
    ASSERT_TRUE(classId);
    // The classes that keep the framework's identifier hook tell none (the two table names among
    // them, which name themselves only when persisted); every other class tells its own.
    bool untold = false;
    for (const GUID* keeps : {&CLSID_FieldArray, &CLSID_RecordArray, &CLSID_AttachmentInfoArray,
                              &CLSID_AttachmentDataArray, &CLSID_GeoDatabaseError,
                              &CLSID_SQLDictionary, &CLSID_TableName, &CLSID_ObjectClassName}) {
      untold = untold || keeps == entry.clsid;
    }
    CLSID reported = GUID_NULL;
    EXPECT_EQ(classId->GetCLSID(&reported), untold ? E_NOTIMPL : S_OK);
    EXPECT_EQ(reported, untold ? GUID_NULL : *entry.clsid);
  }
  auto get = recordkit.Entry<DllGetClassObjectFn>("DllGetClassObject");
  ASSERT_TRUE(get);
  void* factory = reinterpret_cast<void*>(1);
  EXPECT_EQ(get(CLSID_GeoDatabase, IID_IClassFactory, &factory), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(factory, nullptr);
  // Two records, two factories, one class.
  EXPECT_NE(recordkit.Factory(CLSID_TableName).get(),
            recordkit.Factory(CLSID_ObjectClassName).get());
}

TEST(RecordkitModuleTest, AggregationIsAnsweredPerKindOfFactory) {
  RegisteredRecordkit library;
  ASSERT_EQ(library.registered(), S_OK);
  LoadedRecordkit recordkit;
  Outer outer;
  for (const TableClass& entry : kTableClasses) {
    SCOPED_TRACE(test_support::Narrow(entry.name));
    bool rowFactory =
        entry.clsid == &CLSID_Feature || entry.clsid == &CLSID_Object || entry.clsid == &CLSID_Row;
    bool singleton =
        entry.clsid == &CLSID_FdoErrorManager || entry.clsid == &CLSID_MetadataSynchronizer;
    ComPtr<IClassFactory> factory = recordkit.Factory(*entry.clsid);
    ASSERT_TRUE(factory);
    void* refused = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->CreateInstance(&outer, IID_IClassID, &refused),
              rowFactory ? E_INVALIDARG : CLASS_E_NOAGGREGATION);
    EXPECT_EQ(refused, nullptr);
    ComPtr<IUnknown> inner;
    EXPECT_EQ(factory->CreateInstance(&outer, IID_IUnknown, inner.put_void()),
              singleton ? CLASS_E_NOAGGREGATION : S_OK);
    EXPECT_EQ(!inner, singleton);
  }
}

TEST(RecordkitModuleTest, SingletonsAreOnePerThread) {
  RegisteredRecordkit library;
  ASSERT_EQ(library.registered(), S_OK);
  for (const GUID* clsid : {&CLSID_FdoErrorManager, &CLSID_MetadataSynchronizer}) {
    ComPtr<IUnknown> first = Create<IUnknown>(*clsid);
    ComPtr<IUnknown> second = Create<IUnknown>(*clsid);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), second.get());
    IUnknown* other = nullptr;
    std::thread([&] {
      ComPtr<IUnknown> mine = Create<IUnknown>(*clsid);
      other = mine.get();
      EXPECT_TRUE(mine);
      mine = nullptr;
      CoFreeUnusedLibraries();  // drops this thread's instance
    }).join();
    EXPECT_NE(other, first.get());
  }
}

TEST(RecordkitModuleTest, EntryPointsAnswerAsTheRuntimeExpects) {
  RegisteredRecordkit library;
  ASSERT_EQ(library.registered(), S_OK);
  LoadedRecordkit recordkit;
  auto dllMain = recordkit.Entry<DllMainFn>("DllMain");
  auto canUnload = recordkit.Entry<DllCanUnloadNowFn>("DllCanUnloadNow");
  auto registerServer = recordkit.Entry<DllRegisterServerFn>("DllRegisterServer");
  auto unregisterServer = recordkit.Entry<DllRegisterServerFn>("DllUnregisterServer");
  ASSERT_TRUE(dllMain && canUnload && registerServer && unregisterServer);
  // Thread notifications change nothing.
  EXPECT_TRUE(dllMain(nullptr, 2, nullptr));
  EXPECT_TRUE(dllMain(nullptr, 3, nullptr));
  EXPECT_EQ(registerServer(), S_OK);
  EXPECT_EQ(unregisterServer(), S_OK);
  EXPECT_EQ(canUnload(), S_OK);
  ComPtr<IUnknown> held = Create<IUnknown>(CLSID_FieldArray);
  ASSERT_TRUE(held);
  EXPECT_EQ(canUnload(), S_FALSE);
  held = nullptr;
  EXPECT_EQ(canUnload(), S_OK);
}

TEST(RecordkitModuleTest, SecondProcessCreatesObjectsByProgId) {
  RegisteredRecordkit library;
  ASSERT_EQ(library.registered(), S_OK);
  EXPECT_EQ(test_support::RunProgram("recordkit_client"), 0);
}

}  // namespace

}  // namespace recordkit
