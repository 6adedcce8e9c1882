// The results of the name checker: one error (a field index and the kind of fault) and the
// enumeration of the errors of one call.
#pragma once
#include <interfaces/geodatabase/name_checking.h>
#include <platform/com_ptr.h>

#include <vector>

#include <framework/unknown.h>

namespace recordkit {

class FieldError final : public framework::Unknown, public IFieldError {
 public:
  FieldError(LONG index, ovixFieldNameErrorType kind)
      : framework::Unknown(nullptr), index_(index), kind_(kind) {}

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"FieldError"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT get_FieldIndex(LONG* index) override;
  HRESULT get_FieldError(ovixFieldNameErrorType* kind) override;

 private:
  const LONG index_;
  const ovixFieldNameErrorType kind_;
};

class FieldErrorEnum final : public framework::Unknown,
                             public IEnumFieldError,
                             public IEnumFieldErrorImpl {
 public:
  FieldErrorEnum() : framework::Unknown(nullptr) {}

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"FieldErrorEnum"; }

  HRESULT Next(IFieldError** error) override;
  HRESULT Reset() override;
  HRESULT AddFieldError(IFieldError* error) override;

  // Appends a new error (index, kind).
  HRESULT Add(LONG index, ovixFieldNameErrorType kind);

 private:
  std::vector<ComPtr<IFieldError>> errors_;
  size_t cursor_ = 0;
};

}  // namespace recordkit
