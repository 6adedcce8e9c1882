// The test library's component table; the build generates its type library and string table
// (from string_table.inc).
#include <framework/component_table.h>

#include "test_classes.h"

ComponentRecord g_components[] = {
    CategoryRecord(&CATID_FrameworkTestCategory, L"OVIX Framework Test Category"),
    ClassRecord<TestReporter>(&CLSID_FrameworkTestReporter, L"Reporter"),
    ClassRecord<TestPlain>(&CLSID_FrameworkTestPlain, L"Plain")
        .Categories(&CATID_FrameworkTestCategory, &CATID_FrameworkTestOtherCategory)
        .ErrorLookupService(&CLSID_FrameworkTestReporter),
    SingletonRecord<TestSingleton>(&CLSID_FrameworkTestSingleton, L"Singleton")
        .ErrorLookupService(&CLSID_FrameworkTestLookupService),
    ClassRecord<TestEventSource>(&CLSID_FrameworkTestEventSource, L"EventSource"),
    ClassRecord<TestValue>(&CLSID_FrameworkTestValue, L"Value"),
    {},
};
