// The test library's component table; the build generates its type library and string table
// (from string_table.inc).
#include <framework/component_table.h>

#include "test_classes.h"

using namespace framework;

framework::ComponentRecord g_components[] = {
    framework::CategoryRecord(&CATID_FrameworkTestCategory, L"OVIX Framework Test Category"),
    framework::ClassRecord<TestReporter>(&CLSID_FrameworkTestReporter, L"Reporter"),
    framework::ClassRecord<TestPlain>(&CLSID_FrameworkTestPlain, L"Plain")
        .Categories(&CATID_FrameworkTestCategory, &CATID_FrameworkTestOtherCategory)
        .ErrorLookupService(&CLSID_FrameworkTestReporter),
    framework::SingletonRecord<TestSingleton>(&CLSID_FrameworkTestSingleton, L"Singleton")
        .ErrorLookupService(&CLSID_FrameworkTestLookupService),
    framework::ClassRecord<TestEventSource>(&CLSID_FrameworkTestEventSource, L"EventSource"),
    framework::ClassRecord<TestValue>(&CLSID_FrameworkTestValue, L"Value"),
    {},
};
