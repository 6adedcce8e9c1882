// Checking names and SQL text for a target database: the dictionary of reserved words and invalid
// name characters, the screen of SQL fragments, and the checker that corrects field and table
// names.
#pragma once
#include <ids/geodatabase/name_checking.h>
#include <interfaces/geodatabase/fields.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE ISqlKeywordDictionary : IUnknown {
  OVIX_IID(IID_ISqlKeywordDictionary);
  virtual HRESULT put_Name(BSTR name) = 0;
  virtual HRESULT get_Count(LONG * count) = 0;
  // Words are held as given; S_FALSE for an empty word.
  virtual HRESULT Add(BSTR word) = 0;
  virtual HRESULT Remove(BSTR word) = 0;
  // Back to the built-in reserved words (the character lists stay).
  virtual HRESULT Reset() = 0;
  // No words and empty character lists.
  virtual HRESULT Empty() = 0;
  // VARIANT_TRUE when the word in upper case is held.
  virtual HRESULT FindKeyword(BSTR word, VARIANT_BOOL * found) = 0;
};

OVIX_INTERFACE_TYPE ISqlInvalidCharacterDictionary : IUnknown {
  OVIX_IID(IID_ISqlInvalidCharacterDictionary);
  // Characters a name may not hold after its first; a space is added when missing.
  virtual HRESULT put_InvalidChars(BSTR characters) = 0;
  virtual HRESULT get_InvalidChars(BSTR * characters) = 0;
  // Characters a name may not start with; a space is added when missing.
  virtual HRESULT put_InvalidStartingChars(BSTR characters) = 0;
  virtual HRESULT get_InvalidStartingChars(BSTR * characters) = 0;
};

// Screens SQL fragments from clients: S_OK when accepted.
OVIX_INTERFACE_TYPE ISQLCheck : IUnknown {
  OVIX_IID(IID_ISQLCheck);
  virtual HRESULT CheckSelectList(BSTR fragment) = 0;
  virtual HRESULT CheckWhereClause(BSTR fragment) = 0;
};

OVIX_INTERFACE_TYPE ISQLCheck2 : ISQLCheck {
  OVIX_IID(IID_ISQLCheck2);
  virtual HRESULT CheckSelectStatement(BSTR fragment) = 0;
};

enum ovixFieldNameErrorType : int32_t {
  ovixFieldNameValid = 0,
  ovixFieldNameReserved = 1,
  ovixFieldNameDuplicate = 2,
  ovixFieldNameBadCharacter = 3,
  ovixFieldNameTruncated = 4,
};

OVIX_INTERFACE_TYPE IFieldError : IUnknown {
  OVIX_IID(IID_IFieldError);
  virtual HRESULT get_FieldIndex(LONG * index) = 0;
  virtual HRESULT get_FieldError(ovixFieldNameErrorType * error) = 0;
};

OVIX_INTERFACE_TYPE IEnumFieldError : IUnknown {
  OVIX_IID(IID_IEnumFieldError);
  virtual HRESULT Next(IFieldError * *error) = 0;
  virtual HRESULT Reset() = 0;
};

OVIX_INTERFACE_TYPE IEnumFieldErrorImpl : IUnknown {
  OVIX_IID(IID_IEnumFieldErrorImpl);
  // Appends the error, taking over the caller's reference.
  virtual HRESULT AddFieldError(IFieldError * error) = 0;
};

struct IWorkspace;

// Checks field and table names for a target workspace and corrects them.
OVIX_INTERFACE_TYPE IFieldChecker : IUnknown {
  OVIX_IID(IID_IFieldChecker);
  // Errors (null when none) and a corrected copy of the fields; the fields given stay unchanged.
  virtual HRESULT Validate(IFields * fields, IEnumFieldError * *errors, IFields * *fixedFields) = 0;
  // Flags: 1 a reserved word, 2 an invalid character; the corrected name.
  virtual HRESULT ValidateTableName(BSTR name, BSTR * fixedName, LONG * errorFlags) = 0;
  // The one field at `index`, every other field counting as a duplicate.
  virtual HRESULT ValidateField(LONG index, IFields * fields, IEnumFieldError * *errors,
                                IFields * *fixedFields) = 0;
  virtual HRESULT get_ValidateWorkspace(IWorkspace * *workspace) = 0;
  virtual HRESULT putref_ValidateWorkspace(IWorkspace * workspace) = 0;
  virtual HRESULT get_InputWorkspace(IWorkspace * *workspace) = 0;
  virtual HRESULT put_InputWorkspace(IWorkspace * workspace) = 0;
  virtual HRESULT get_ValidateDictionary(ISqlKeywordDictionary * *dictionary) = 0;
  virtual HRESULT putref_ValidateDictionary(ISqlKeywordDictionary * dictionary) = 0;
};
