// The component table: one record per class that the library serves (or per component category it
// creates at registration), in the order the library lists them, ended by a record whose class
// identifier and class name are both null. Each library defines its own g_components.
#pragma once
#include <platform/unknown.h>

#include <framework/class_factory.h>
#include <framework/singleton_class_factory.h>

namespace framework {

enum ThreadingModel : int32_t {
  ThreadingApartment = 0,
  ThreadingFree = 1,
  ThreadingBoth = 2,
};

struct ComponentRecord {
  // The class's identifier (for a category record, the category's); null ends the table.
  const GUID* clsid;
  // The class name that follows the type-library name in the ProgID; for a category record, the
  // category's description. Null ends the registration walk.
  const wchar_t* className;
  // Created when the library loads; the table holds one reference.
  IClassFactory* factory;
  // Categories the class implements, null when unused; a category record's own identifier first.
  const GUID* categories[5];
  uint32_t reserved;
  BOOL singleton;
  // An error lookup service to register under the class, or null.
  const GUID* errorLookupService;
  ThreadingModel threadingModel;
  BOOL categoryRecord;

  // Options of a record made by the functions below, chained:
  // ClassRecord<T>(&CLSID_Name, L"Name").Categories(&CATID_A, &CATID_B).Threading(ThreadingBoth).
  template <class... Catids>
  ComponentRecord& Categories(const Catids*... catids) {
    static_assert(sizeof...(catids) <= sizeof categories / sizeof categories[0],
                  "too many categories");
    const GUID* listed[] = {catids...};
    for (size_t i = 0; i < sizeof...(catids); ++i) categories[i] = listed[i];
    return *this;
  }
  ComponentRecord& ErrorLookupService(const GUID* service) {
    errorLookupService = service;
    return *this;
  }
  ComponentRecord& Threading(ThreadingModel model) {
    threadingModel = model;
    return *this;
  }
};

// The factory that a class record holds, created at load.
template <class T>
IClassFactory* NewClassFactory() {
  return new ClassFactory<T>();
}
template <class T>
IClassFactory* NewSingletonClassFactory() {
  return new SingletonClassFactory<T>();
}

// A class record holding `factory` (the table's one reference): a new object per request, no
// categories, no error lookup service, apartment threading until chained options say otherwise.
inline ComponentRecord Record(const GUID* clsid, const wchar_t* name, IClassFactory* factory) {
  return {clsid, name, factory, {}, 0, FALSE, nullptr, ThreadingApartment, FALSE};
}
// The record of a class T made by the generic factory.
template <class T>
ComponentRecord ClassRecord(const GUID* clsid, const wchar_t* name) {
  return Record(clsid, name, NewClassFactory<T>());
}
// The record of a class T of which each thread gets one instance while it is used.
template <class T>
ComponentRecord SingletonRecord(const GUID* clsid, const wchar_t* name) {
  ComponentRecord record = Record(clsid, name, NewSingletonClassFactory<T>());
  record.singleton = TRUE;
  return record;
}
// A component category that the library creates when it registers, with its description.
inline ComponentRecord CategoryRecord(const GUID* catid, const wchar_t* description) {
  ComponentRecord record = Record(catid, description, nullptr);
  record.categories[0] = catid;
  record.categoryRecord = TRUE;
  return record;
}

// The body of DllGetClassObject: the factory of the first class record with that identifier.
HRESULT ZyqGetClassObject(REFCLSID clsid, REFIID riid, void** object);
// The body of DllCanUnloadNow: drops the calling thread's unused singleton instances, then answers
// S_FALSE while the module is locked, S_OK otherwise.
HRESULT ZyqCanUnloadNow();
// The same singleton pass, always answering S_FALSE.
HRESULT ZyqCanUnloadNowNoUnload();
// Releases every factory, last record first, and clears the records; runs when the library is
// unloaded.
void ReleaseComponentFactories();

}  // namespace framework

extern framework::ComponentRecord g_components[];
