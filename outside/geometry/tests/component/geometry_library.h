// The geometry library registered into a fresh temporary registry, and creation by class
// identifier through the COM runtime.
#pragma once
#include <gtest/gtest.h>
#include <interfaces/geometry/operators.h>
#include <interfaces/geometry/shape.h>
#include <platform/com.h>
#include <platform/com_ptr.h>
#include <platform/module.h>
#include <test_support/registered_libraries.h>

class GeometryLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(libraries_.registered(), S_OK); }

  template <class I>
  ComPtr<I> Create(REFCLSID clsid) {
    HRESULT hr = E_FAIL;
    ComPtr<I> object = test_support::CreateObject<I>(clsid, &hr);
    EXPECT_EQ(hr, S_OK);
    return object;
  }

  test_support::RegisteredLibraries libraries_{"ovix_geometry"};
};
