// A library's component table registered in the process, ahead of the registry, so that white-box
// tests create the library's classes, compiled into the test program, by class identifier without
// listing them again.
#pragma once
#include <vector>

#include <platform/windows.h>

namespace test_support {

class ProcessComponentTable {
 public:
  // Every class record of a table of the framework's component records (ended by a record with
  // neither class identifier nor class name): category records and records without a factory are
  // left out. Registration stops at the first failure.
  template <class Record>
  explicit ProcessComponentTable(const Record* table) {
    for (const Record* record = table; record->clsid || record->className; ++record) {
      if (record->categoryRecord || !record->factory || !record->clsid) continue;
      if (!Add(*record->clsid, record->factory)) break;
    }
  }
  // Revokes the registrations.
  ~ProcessComponentTable();
  ProcessComponentTable(const ProcessComponentTable&) = delete;
  ProcessComponentTable& operator=(const ProcessComponentTable&) = delete;

  // S_OK when every class was registered, else the first failure.
  HRESULT registered() const { return result_; }

 private:
  bool Add(REFCLSID clsid, IUnknown* factory);

  std::vector<DWORD> cookies_;
  HRESULT result_ = S_OK;
};

}  // namespace test_support
