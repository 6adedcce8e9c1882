// The test library's component table, type library and string table.
#include <framework/component_table.h>
#include <framework/module.h>
#include <platform/api.h>

#include "test_classes.h"

const GUID* const g_typeLibraryId = &LIBID_OvixFrameworkTest;
const wchar_t* const g_typeLibraryName = L"OvixFrameworkTest";

ComponentRecord g_components[] = {
    {&CATID_FrameworkTestCategory, L"OVIX Framework Test Category", nullptr,
     {&CATID_FrameworkTestCategory}, 0, FALSE, nullptr, ThreadingApartment, TRUE},
    {&CLSID_FrameworkTestReporter, L"Reporter", NewClassFactory<TestReporter>(), {}, 0, FALSE, nullptr,
     ThreadingApartment, FALSE},
    {&CLSID_FrameworkTestPlain, L"Plain", NewClassFactory<TestPlain>(),
     {&CATID_FrameworkTestCategory, &CATID_FrameworkTestOtherCategory}, 0, FALSE,
     &CLSID_FrameworkTestReporter, ThreadingApartment, FALSE},
    {&CLSID_FrameworkTestSingleton, L"Singleton", NewSingletonClassFactory<TestSingleton>(), {}, 0, TRUE,
     &CLSID_FrameworkTestLookupService, ThreadingApartment, FALSE},
    {&CLSID_FrameworkTestEventSource, L"EventSource", NewClassFactory<TestEventSource>(), {}, 0, FALSE,
     nullptr, ThreadingApartment, FALSE},
    {&CLSID_FrameworkTestValue, L"Value", NewClassFactory<TestValue>(), {}, 0, FALSE, nullptr,
     ThreadingApartment, FALSE},
    {},
};

extern "C" {

OVIX_EXPORT extern const OvixStringEntry ovixStringTable[];
OVIX_EXPORT extern const char ovixTypeLibrary[];

const OvixStringEntry ovixStringTable[] = {
    {kTestMessageFailed, L"The framework test failed as asked."},
    {kTestMessageEmpty, L""},
    {0, nullptr},
};

// The type library's description; OVIX_TEST_LIBID is given by the build.
const char ovixTypeLibrary[] =
    "OVIX-TYPELIB 1\nname=OvixFrameworkTest\nguid=" OVIX_TEST_LIBID "\nversion=1.0\nlcid=0\n";

}  // extern "C"
