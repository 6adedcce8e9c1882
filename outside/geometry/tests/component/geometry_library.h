// The geometry library registered into a fresh temporary registry, and creation by class
// identifier through the COM runtime.
#pragma once
#include <gtest/gtest.h>
#include <interfaces/geometry/operators.h>
#include <interfaces/geometry/shape.h>
#include <platform/com.h>
#include <platform/com_ptr.h>
#include <platform/module.h>
#include <test_support/build_paths.h>
#include <test_support/temp_registry.h>

class GeometryLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::wstring path = test_support::Widen(test_support::LibraryPath("ovix_geometry"));
    HMODULE module = LoadLibraryW(path.c_str());
    ASSERT_NE(module, nullptr);
    using Register = HRESULT (*)();
    auto call = reinterpret_cast<Register>(GetProcAddress(module, "ovixDllRegisterServer"));
    ASSERT_NE(call, nullptr);
    ASSERT_EQ(call(), S_OK);
    FreeLibrary(module);
  }
  void TearDown() override { CoFreeUnusedLibraries(); }

  template <class I>
  ComPtr<I> Create(REFCLSID clsid) {
    ComPtr<I> object;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IidOf<I>(), object.put_void()), S_OK);
    return object;
  }

  test_support::TempRegistry registry_;
};
