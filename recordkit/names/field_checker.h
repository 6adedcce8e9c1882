// FieldChecker: makes field and table names acceptable to a target workspace. A name that is a
// reserved word of the target, repeats another field's name, holds a character the target does
// not allow, or is longer than the target's limit is corrected in a copy of the field set, and
// each offending field is reported. It also adapts the fields whose role the target treats
// specially: the object-ID field, the shape field and the row-identifier names of file-system
// targets, and the qualified column names of map-server sources.
#pragma once
#include <interfaces/geodatabase/name_checking.h>
#include <interfaces/geodatabase/workspace_properties.h>
#include <interfaces/geodatabase/workspaces.h>
#include <platform/com_ptr.h>
#include <zyqcore/string.h>

#include <string>
#include <vector>

#include <framework/unknown.h>

namespace recordkit {

class FieldErrorEnum;

class FieldChecker final : public framework::Unknown, public IFieldChecker {
 public:
  explicit FieldChecker(IUnknown* outer);

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"FieldChecker"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT Validate(IFields* fields, IEnumFieldError** errors, IFields** fixedFields) override;
  HRESULT ValidateTableName(BSTR name, BSTR* fixedName, LONG* errorFlags) override;
  HRESULT ValidateField(LONG index, IFields* fields, IEnumFieldError** errors,
                        IFields** fixedFields) override;
  HRESULT get_ValidateWorkspace(IWorkspace** workspace) override;
  HRESULT putref_ValidateWorkspace(IWorkspace* workspace) override;
  HRESULT get_InputWorkspace(IWorkspace** workspace) override;
  HRESULT put_InputWorkspace(IWorkspace* workspace) override;
  HRESULT get_ValidateDictionary(ISqlKeywordDictionary** dictionary) override;
  HRESULT putref_ValidateDictionary(ISqlKeywordDictionary* dictionary) override;

  // The parts of a qualified column name; a part the name lacks is null.
  struct ParseColumnNames {
    String database, owner, table, column;
  };

 private:
  void SetupDictionary();
  LONG MaxFieldNameWidth() const;

  // The kind of fault of a name tested against a field set, the field at `index` skipped.
  ovixFieldNameErrorType CheckFieldError(const String& name, IFields* fields, LONG index);
  bool IsDuplicate(const String& name, IFields* fields);
  bool IsReserved(const String& name);
  bool HasBadCharacter(const String& name);
  // Corrects a name until it passes the tests; GDB_E_INVALID_NAME when it cannot be made valid.
  HRESULT CorrectFieldError(const String& input, ovixFieldNameErrorType kind, IFields* fields,
                            LONG index, String* output);
  HRESULT CorrectReservedWord(const String& input, String* output);
  HRESULT CorrectDuplicatedName(const String& input, String* output);
  HRESULT CorrectInvalidChars(const String& input, String* output);
  // Appends a suffix, shortening the text first when the target limits the name length.
  HRESULT Append(const String& text, const String& suffix, String* output);

  LONG CheckTableNameError(const String& name);

  // Adaptations of the fixed copy at the end of Validate; each one that changes a field
  // validates it again and replaces the copy.
  HRESULT Revalidate(LONG index, ComPtr<IFields>* fixed);
  HRESULT ChangeOIDField(ComPtr<IFields>* fixed);
  HRESULT ChangeGeometryFieldName(ComPtr<IFields>* fixed);
  HRESULT CorrectFileSystemOIDFieldName(LONG index, ComPtr<IFields>* fixed);
  bool IsFileSystem(IWorkspace* workspace) const;
  bool IsMapServerSource() const;
  HRESULT AdjustMapServerColumnNames(IFields* fields);
  HRESULT TruncateFieldNames(IFields* fields);

  ComPtr<ISqlKeywordDictionary> dictionary_;
  LONG currentIndex_ = 0;
  ComPtr<IWorkspace> validateWorkspace_;
  ComPtr<IWorkspace> inputWorkspace_;
  bool truncate_ = false;
  bool earlierDuplicatesOnly_ = true;
  LONG maxNameLength_ = -1;
  std::vector<BYTE> truncated_;
  // Set while the reserved-name rule validates the field it renamed, so that the rule does not
  // apply again to its own result.
  bool inReservedNameRule_ = false;
};

}  // namespace recordkit
