// The component table: one record per class that the library serves (or per component category it
// creates at registration), in the order the library lists them, ended by a record whose class
// identifier and class name are both null. Each library defines its own g_components.
#pragma once
#include <platform/unknown.h>

#include <framework/class_factory.h>
#include <framework/singleton_class_factory.h>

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
};

extern ComponentRecord g_components[];

// The factory that a class record holds, created at load.
template <class T>
IClassFactory* NewClassFactory() {
  return new ClassFactory<T>();
}
template <class T>
IClassFactory* NewSingletonClassFactory() {
  return new SingletonClassFactory<T>();
}

// A plain class record: a new object per request, no categories, no error lookup service,
// apartment threading.
template <class T>
ComponentRecord ClassRecord(const GUID* clsid, const wchar_t* name) {
  return {clsid, name, NewClassFactory<T>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE};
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
