#include "names/field_checker.h"

#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geodatabase/sql_syntax.h>
#include <interfaces/system/clone.h>
#include <pagestore/code_page.h>
#include <platform/guarded.h>
#include <platform/text.h>
#include <zyqcore/delimited_list.h>
#include <zyqcore/locale.h>
#include <zyqcore/variant.h>

#include <cstdlib>
#include <cwchar>
#include <set>

#include "fields/schema_support.h"
#include "names/field_error.h"
#include "names/sql_dictionary.h"

namespace recordkit {

namespace {

// Corrections stop after this many rounds; a name still at fault then cannot be made valid.
constexpr int kMaxRounds = 256;
constexpr const wchar_t* kMapServerFactory = L"ovixYRB.YRBWorkspaceFactory";

String NameOf(IField* field) {
  BString name;
  if (!field || FAILED(field->get_Name(&name))) return String();
  return schema::TextOf(name);
}

// The bytes of a name in the default code page.
int32_t CodePageLength(const String& name) {
  pagestore::CodePage codePage;
  return codePage.GetByteLength(name.c_str());
}

// The bytes of a name in the multibyte encoding of the C locale; the characters (doubled for the
// far-east languages) when the name does not convert.
int32_t LocaleLength(const String& name) {
  size_t bytes = std::wcstombs(nullptr, name.c_str(), 0);
  if (bytes != static_cast<size_t>(-1)) return static_cast<int32_t>(bytes);
  LANGID language = OVIXLocale::GetLangID();
  bool wide = language == 0x11 || language == 0x12 || language == 0x04;
  return name.GetLength() * (wide ? 2 : 1);
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

bool Contains(const BString& list, wchar_t c) {
  const wchar_t* text = list.get();
  for (UINT i = 0; text && i < list.length(); ++i) {
    if (text[i] == c) return true;
  }
  return false;
}

// The character appended to a reserved word: the next digit after 0 to 8, '1' after '_', else '_'.
String AddOnChar(const String& text) {
  wchar_t last = text.IsEmpty() ? 0 : text.GetAt(text.GetLength() - 1);
  if (last >= L'0' && last <= L'8')
    return String(std::wstring(1, static_cast<wchar_t>(last + 1)).c_str());
  return String(last == L'_' ? L"1" : L"_");
}

// The text appended to a duplicate that ends in digits: the number of its trailing digits plus
// one after an underscore ("_13" past 9), else "_1".
String AddOnString(const String& text) {
  int start = text.GetLength();
  while (start > 0 && IsDigit(text.GetAt(start - 1))) --start;
  if (start == 0 || text.GetAt(start - 1) != L'_') return String(L"_1");
  std::wstring number = text.Mid(start).str();
  int i = static_cast<int>(number.size()) - 1;
  for (; i >= 0 && number[static_cast<size_t>(i)] == L'9'; --i)
    number[static_cast<size_t>(i)] = L'0';
  if (i < 0) {
    number.insert(number.begin(), L'1');
  } else {
    ++number[static_cast<size_t>(i)];
  }
  // Leading zeros of the run do not count: "_09" plus one is 10.
  size_t first = number.find_first_not_of(L'0');
  number = first == std::wstring::npos ? L"0" : number.substr(first);
  return String(((number.size() > 1 ? L"_" : L"") + number).c_str());
}

ComPtr<IFields> CloneFields(IFields* fields) {
  ComPtr<IFields> copy;
  schema::CloneAs(fields, &copy);
  return copy;
}

HRESULT Rename(IFields* fields, LONG index, const String& name) {
  ComPtr<IField> field;
  HRESULT hr = fields->get_Field(index, field.put());
  if (FAILED(hr)) return hr;
  ComPtr<IFieldEdit> edit;
  if (FAILED(hr = field->QueryInterface(IID_IFieldEdit, edit.put_void()))) return hr;
  return edit->put_Name(BString(name.c_str()));
}

ovixFieldType TypeOf(IFields* fields, LONG index) {
  ComPtr<IField> field;
  ovixFieldType type = ovixFieldTypeInteger;
  if (SUCCEEDED(fields->get_Field(index, field.put())) && field) field->get_Type(&type);
  return type;
}

FieldChecker::ParseColumnNames ParseColumnName(const String& name) {
  DelimitedList parts(name.c_str(), L'.', true);
  FieldChecker::ParseColumnNames record;
  switch (parts.GetCount()) {
    case 4:
      record.database = parts[0];
      record.owner = parts[1];
      record.table = parts[2];
      record.column = parts[3];
      break;
    case 3:
      record.owner = parts[0];
      record.table = parts[1];
      record.column = parts[2];
      break;
    case 2:
      record.table = parts[0];
      record.column = parts[1];
      break;
    case 1: record.column = parts[0]; break;
    default: break;
  }
  return record;
}

bool Differs(const String& a, const String& b) {
  return !a.IsNull() && !b.IsNull() && a.str() != b.str();
}

}  // namespace

FieldChecker::FieldChecker(IUnknown* outer) : framework::Unknown(outer) {
  framework::HandOutNew(new SQLDictionary(nullptr), dictionary_.put());
  truncated_.reserve(64);
}

HRESULT FieldChecker::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IFieldChecker) return AnswerInterface(static_cast<IFieldChecker*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT FieldChecker::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_FieldChecker;
  return S_OK;
}

// ---- workspaces and dictionary ----

HRESULT FieldChecker::get_ValidateWorkspace(IWorkspace** workspace) {
  return validateWorkspace_.CopyTo(workspace);
}

HRESULT FieldChecker::putref_ValidateWorkspace(IWorkspace* workspace) {
  validateWorkspace_ = ComPtr<IWorkspace>(workspace);
  truncate_ = false;
  maxNameLength_ = MaxFieldNameWidth();
  truncate_ = maxNameLength_ > 0;
  return S_OK;
}

HRESULT FieldChecker::get_InputWorkspace(IWorkspace** workspace) {
  return inputWorkspace_.CopyTo(workspace);
}

HRESULT FieldChecker::put_InputWorkspace(IWorkspace* workspace) {
  inputWorkspace_ = ComPtr<IWorkspace>(workspace);
  return S_OK;
}

HRESULT FieldChecker::get_ValidateDictionary(ISqlKeywordDictionary** dictionary) {
  return dictionary_.CopyTo(dictionary);
}

HRESULT FieldChecker::putref_ValidateDictionary(ISqlKeywordDictionary* dictionary) {
  dictionary_ = ComPtr<ISqlKeywordDictionary>(dictionary);
  return S_OK;
}

void FieldChecker::SetupDictionary() {
  if (!validateWorkspace_ || !dictionary_) return;
  ComPtr<ISQLSyntax> syntax;
  if (FAILED(validateWorkspace_->QueryInterface(IID_ISQLSyntax, syntax.put_void())) || !syntax)
    return;
  ComPtr<IEnumBSTR> keywords;
  if (FAILED(syntax->GetKeywords(keywords.put())) || !keywords) return;
  dictionary_->Empty();
  BString word;
  while (keywords->Next(&word) == S_OK) dictionary_->Add(word);
  ComPtr<ISqlInvalidCharacterDictionary> characters;
  dictionary_->QueryInterface(IID_ISqlInvalidCharacterDictionary, characters.put_void());
  if (!characters) return;
  BString text;
  syntax->GetInvalidCharacters(&text);
  characters->put_InvalidChars(text);
  syntax->GetInvalidStartingCharacters(&text);
  characters->put_InvalidStartingChars(text);
}

LONG FieldChecker::MaxFieldNameWidth() const {
  ComPtr<IWorkspaceProperties> properties;
  ComPtr<IWorkspaceProperty> property;
  if (!validateWorkspace_ ||
      FAILED(validateWorkspace_->QueryInterface(IID_IWorkspaceProperties, properties.put_void())) ||
      !properties ||
      FAILED(properties->get_Property(ovixDatabasePropertyGroup, ovixDatabasePropMaxFieldNameLength,
                                      property.put())) ||
      !property) {
    return -1;
  }
  VARIANT_BOOL supported = VARIANT_FALSE;
  if (FAILED(property->get_IsSupported(&supported)) || !schema::IsTrue(supported)) return -1;
  Variant value;
  if (FAILED(property->get_PropertyValue(&value)) || FAILED(value.ChangeType(VT_I4))) return -1;
  return value.lVal;
}

// ---- tests ----

bool FieldChecker::IsDuplicate(const String& name, IFields* fields) {
  LONG count = 0;
  fields->get_FieldCount(&count);
  for (LONG i = 0; i < count; ++i) {
    if (i == currentIndex_) continue;
    ComPtr<IField> field;
    BString other;
    if (FAILED(fields->get_Field(i, field.put())) || !field || FAILED(field->get_Name(&other)) ||
        !other.get()) {
      continue;
    }
    if (_wcsicmp(other.get(), name.c_str()) != 0) continue;
    return !(earlierDuplicatesOnly_ && i > currentIndex_);
  }
  return false;
}

bool FieldChecker::IsReserved(const String& name) {
  VARIANT_BOOL found = VARIANT_FALSE;
  return dictionary_ && !name.IsEmpty() &&
         SUCCEEDED(dictionary_->FindKeyword(BString(name.c_str()), &found)) &&
         schema::IsTrue(found);
}

bool FieldChecker::HasBadCharacter(const String& name) {
  ComPtr<ISqlInvalidCharacterDictionary> characters;
  if (name.IsEmpty() || !dictionary_ ||
      FAILED(
          dictionary_->QueryInterface(IID_ISqlInvalidCharacterDictionary, characters.put_void())) ||
      !characters) {
    return false;
  }
  BString invalid, invalidStarting;
  characters->get_InvalidChars(&invalid);
  characters->get_InvalidStartingChars(&invalidStarting);
  if (Contains(invalidStarting, name.GetAt(0))) return true;
  for (int i = 1; i < name.GetLength(); ++i) {
    if (Contains(invalid, name.GetAt(i))) return true;
  }
  return false;
}

ovixFieldNameErrorType FieldChecker::CheckFieldError(const String& name, IFields* fields,
                                                     LONG index) {
  currentIndex_ = index;
  if (IsDuplicate(name, fields)) return ovixFieldNameDuplicate;
  if (IsReserved(name)) return ovixFieldNameReserved;
  if (HasBadCharacter(name)) return ovixFieldNameBadCharacter;
  return ovixFieldNameValid;
}

LONG FieldChecker::CheckTableNameError(const String& name) {
  return (IsReserved(name) ? 1 : 0) | (HasBadCharacter(name) ? 2 : 0);
}

// ---- corrections ----

HRESULT FieldChecker::Append(const String& text, const String& suffix, String* output) {
  String kept = text;
  if (truncate_) {
    const int32_t suffixLength = LocaleLength(suffix);
    while (LocaleLength(kept) + suffixLength > maxNameLength_) {
      // The suffix alone does not fit the target's limit.
      if (kept.IsEmpty()) return GDB_E_INVALID_NAME;
      kept = kept.Left(kept.GetLength() - 1);
    }
  }
  *output = kept + suffix;
  return S_OK;
}

HRESULT FieldChecker::CorrectReservedWord(const String& input, String* output) {
  return Append(input, AddOnChar(input), output);
}

HRESULT FieldChecker::CorrectDuplicatedName(const String& input, String* output) {
  wchar_t last = input.IsEmpty() ? 0 : input.GetAt(input.GetLength() - 1);
  if (IsDigit(last)) return Append(input, AddOnString(input), output);
  if (last == L'_') {
    if (!truncate_) return Append(input, String(L"1"), output);
    *output = input.Left(input.GetLength() - 1) + L"1";
    return S_OK;
  }
  return Append(input, String(L"_1"), output);
}

HRESULT FieldChecker::CorrectInvalidChars(const String& input, String* output) {
  String name = input;
  name.Trim();
  if (name.IsEmpty()) {
    *output = String(L"");
    return GDB_E_INVALID_NAME;
  }
  ComPtr<ISqlInvalidCharacterDictionary> characters;
  if (dictionary_)
    dictionary_->QueryInterface(IID_ISqlInvalidCharacterDictionary, characters.put_void());
  BString invalid, invalidStarting;
  if (characters) {
    characters->get_InvalidChars(&invalid);
    characters->get_InvalidStartingChars(&invalidStarting);
  }
  // One bad starting character goes per pass; the re-test repeats the rule.
  if (Contains(invalidStarting, name.GetAt(0))) {
    name = name.Mid(1);
    if (name.IsEmpty()) name = L"F1";
  }
  for (int i = 0; i < name.GetLength(); ++i) {
    if (Contains(invalid, name.GetAt(i))) name.SetAt(i, L'_');
  }
  *output = name;
  return S_OK;
}

HRESULT FieldChecker::CorrectFieldError(const String& input, ovixFieldNameErrorType kind,
                                        IFields* fields, LONG index, String* output) {
  // Every name tried is remembered: a rule that brings back an earlier name (a target that forbids
  // '_', or one whose starting-character rule goes round) would otherwise never end.
  std::set<std::wstring> tried{input.str()};
  String current = input;
  for (int round = 0; round < kMaxRounds && kind != ovixFieldNameValid; ++round) {
    String next;
    HRESULT hr = S_OK;
    if (kind == ovixFieldNameReserved) {
      hr = CorrectReservedWord(current, &next);
    } else if (kind == ovixFieldNameDuplicate) {
      hr = CorrectDuplicatedName(current, &next);
    } else {
      // A name of blanks only becomes empty and is tested as such.
      hr = CorrectInvalidChars(current, &next);
      if (hr == GDB_E_INVALID_NAME) hr = S_OK;
    }
    if (FAILED(hr)) return hr;
    if (!tried.insert(next.str()).second) return GDB_E_INVALID_NAME;
    current = next;
    kind = CheckFieldError(current, fields, index);
  }
  if (kind != ovixFieldNameValid) return GDB_E_INVALID_NAME;
  *output = current;
  return S_OK;
}

// ---- table names ----

HRESULT FieldChecker::ValidateTableName(BSTR name, BSTR* fixedName, LONG* errorFlags) {
  return Guarded([&] {
    SetupDictionary();
    if (!fixedName || !errorFlags) return E_POINTER;
    *fixedName = nullptr;
    String current = schema::TextOf(name);
    LONG flags = CheckTableNameError(current);
    *errorFlags = flags;
    std::set<std::wstring> tried{current.str()};
    for (int round = 0; flags != 0; ++round) {
      if (round == kMaxRounds) return GDB_E_INVALID_NAME;
      String next;
      HRESULT hr = S_OK;
      if (flags & 1) hr = Append(current, AddOnChar(current), &next);
      if (SUCCEEDED(hr) && (flags & 2)) hr = CorrectInvalidChars(current, &next);
      if (FAILED(hr)) return hr;
      if (!tried.insert(next.str()).second) return GDB_E_INVALID_NAME;
      current = next;
      flags = CheckTableNameError(current);
    }
    return schema::CopyText(current, fixedName);
  });
}

// ---- field sets ----

HRESULT FieldChecker::TruncateFieldNames(IFields* fields) {
  if (!truncate_) return S_OK;
  LONG count = 0;
  fields->get_FieldCount(&count);
  for (LONG i = 0; i < count && i < static_cast<LONG>(truncated_.size()); ++i) {
    ComPtr<IField> field;
    if (FAILED(fields->get_Field(i, field.put())) || !field) continue;
    String name = NameOf(field.get());
    if (CodePageLength(name) <= maxNameLength_) continue;
    while (!name.IsEmpty() && CodePageLength(name) > maxNameLength_)
      name = name.Left(name.GetLength() - 1);
    truncated_[static_cast<size_t>(i)] = 1;
    Rename(fields, i, name);
  }
  return S_OK;
}

bool FieldChecker::IsFileSystem(IWorkspace* workspace) const {
  ovixWorkspaceType type = ovixRemoteDatabaseWorkspace;
  return workspace && SUCCEEDED(workspace->get_Type(&type)) && type == ovixFileSystemWorkspace;
}

bool FieldChecker::IsMapServerSource() const {
  ComPtr<IDataset> dataset;
  ComPtr<IName> fullName;
  ComPtr<IWorkspaceName> workspaceName;
  BString progId;
  return inputWorkspace_ &&
         SUCCEEDED(inputWorkspace_->QueryInterface(IID_IDataset, dataset.put_void())) && dataset &&
         SUCCEEDED(dataset->get_FullName(fullName.put())) && fullName &&
         SUCCEEDED(fullName->QueryInterface(IID_IWorkspaceName, workspaceName.put_void())) &&
         workspaceName && SUCCEEDED(workspaceName->get_WorkspaceFactoryProgID(&progId)) &&
         progId.get() && std::wcsstr(progId.get(), kMapServerFactory) != nullptr;
}

HRESULT FieldChecker::AdjustMapServerColumnNames(IFields* fields) {
  LONG count = 0;
  fields->get_FieldCount(&count);
  std::vector<ParseColumnNames> records;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IField> field;
    fields->get_Field(i, field.put());
    records.push_back(ParseColumnName(NameOf(field.get())));
    // Names are adjusted only when every one of them names its table.
    if (records.back().table.IsNull()) return S_OK;
  }
  bool databaseDiffers = false, ownerDiffers = false, tableDiffers = false;
  for (size_t i = 1; i < records.size(); ++i) {
    databaseDiffers |= Differs(records[i].database, records[0].database);
    ownerDiffers |= Differs(records[i].owner, records[0].owner);
    tableDiffers |= Differs(records[i].table, records[0].table);
  }
  for (LONG i = 0; i < count; ++i) {
    const ParseColumnNames& record = records[static_cast<size_t>(i)];
    String name;
    if (!tableDiffers) {
      name = record.column;
    } else if (!ownerDiffers || record.owner.IsNull()) {
      name = record.table + L"." + record.column;
    } else if (!databaseDiffers) {
      name = record.owner + L"." + record.table + L"." + record.column;
    } else {
      continue;
    }
    Rename(fields, i, name);
  }
  return S_OK;
}

HRESULT FieldChecker::Revalidate(LONG index, ComPtr<IFields>* fixed) {
  ComPtr<IEnumFieldError> dropped;
  ComPtr<IFields> revised;
  HRESULT hr = ValidateField(index, fixed->get(), dropped.put(), revised.put());
  if (SUCCEEDED(hr) && revised) *fixed = revised;
  return hr;
}

HRESULT FieldChecker::ChangeOIDField(ComPtr<IFields>* fixed) {
  LONG count = 0;
  (*fixed)->get_FieldCount(&count);
  const bool hasInput = static_cast<bool>(inputWorkspace_),
             hasTarget = static_cast<bool>(validateWorkspace_);
  const bool inputFileSystem = IsFileSystem(inputWorkspace_.get());
  const bool targetFileSystem = IsFileSystem(validateWorkspace_.get());
  for (LONG i = 0; i < count; ++i) {
    if (TypeOf(fixed->get(), i) != ovixFieldTypeOID) continue;
    bool rename = (hasInput && hasTarget && inputFileSystem && !targetFileSystem) ||
                  (hasInput && !hasTarget && inputFileSystem) ||
                  (!hasInput && hasTarget && !targetFileSystem);
    if (!rename) return S_OK;
    Rename(fixed->get(), i, String(L"OBJECTID"));
    return Revalidate(i, fixed);
  }
  // No object-ID field: a database row-id column takes its place.
  LONG rowId = -1;
  (*fixed)->FindField(BString(L"ZQ_ROW_ID"), &rowId);
  if (rowId < 0) return S_OK;
  ComPtr<IField> field;
  ComPtr<IFieldEdit> edit;
  if (FAILED((*fixed)->get_Field(rowId, field.put())) ||
      FAILED(field->QueryInterface(IID_IFieldEdit, edit.put_void()))) {
    return S_OK;
  }
  edit->put_Name(BString(L"OBJECTID"));
  edit->put_Type(ovixFieldTypeOID);
  return Revalidate(rowId, fixed);
}

HRESULT FieldChecker::ChangeGeometryFieldName(ComPtr<IFields>* fixed) {
  if (!IsFileSystem(validateWorkspace_.get())) return S_OK;
  LONG count = 0;
  (*fixed)->get_FieldCount(&count);
  for (LONG i = 0; i < count; ++i) {
    if (TypeOf(fixed->get(), i) != ovixFieldTypeGeometry) continue;
    ComPtr<IField> field;
    (*fixed)->get_Field(i, field.put());
    if (_wcsicmp(NameOf(field.get()).c_str(), L"Shape") == 0) continue;
    Rename(fixed->get(), i, String(L"Shape"));
    return Revalidate(i, fixed);
  }
  return S_OK;
}

HRESULT FieldChecker::CorrectFileSystemOIDFieldName(LONG index, ComPtr<IFields>* fixed) {
  if (inReservedNameRule_ || !IsFileSystem(validateWorkspace_.get())) return S_OK;
  ComPtr<IField> field;
  if (FAILED((*fixed)->get_Field(index, field.put())) || !field) return S_OK;
  ovixFieldType type = ovixFieldTypeInteger;
  field->get_Type(&type);
  String name = NameOf(field.get());
  if (type == ovixFieldTypeOID) return S_OK;
  bool reserved = false;
  for (const wchar_t* rowIdName : {L"OID", L"FID", L"ROWID"})
    reserved |= _wcsicmp(name.c_str(), rowIdName) == 0;
  if (!reserved) return S_OK;
  Rename(fixed->get(), index, name + L"_");
  inReservedNameRule_ = true;
  HRESULT hr = Revalidate(index, fixed);
  inReservedNameRule_ = false;
  return hr;
}

HRESULT FieldChecker::Validate(IFields* fields, IEnumFieldError** errors, IFields** fixedFields) {
  return Guarded([&] {
    SetupDictionary();
    earlierDuplicatesOnly_ = true;
    if (!fields || !errors || !fixedFields) return E_POINTER;
    *errors = nullptr;
    *fixedFields = nullptr;
    LONG count = 0;
    fields->get_FieldCount(&count);
    truncated_.assign(static_cast<size_t>(count > 0 ? count : 0), 0);
    ComPtr<IFields> working = CloneFields(fields);
    if (!working) return E_FAIL;
    if (IsMapServerSource()) AdjustMapServerColumnNames(working.get());
    if (validateWorkspace_) TruncateFieldNames(working.get());
    ComPtr<IFields> fixed = CloneFields(working.get());
    if (!fixed) return E_FAIL;

    ComPtr<FieldErrorEnum> found;
    auto report = [&found](LONG index, ovixFieldNameErrorType kind) {
      if (!found) found = ComPtr<FieldErrorEnum>::Adopt(new FieldErrorEnum());
      return found->Add(index, kind);
    };
    for (LONG i = 0; i < count; ++i) {
      ComPtr<IField> field;
      if (FAILED(working->get_Field(i, field.put())) || !field) continue;
      String name = NameOf(field.get());
      ovixFieldNameErrorType kind = CheckFieldError(name, fixed.get(), i);
      HRESULT hr = S_OK;
      if (kind != ovixFieldNameValid) {
        String corrected;
        bool fixable = SUCCEEDED(CorrectFieldError(name, kind, fixed.get(), i, &corrected));
        if (fixable) Rename(fixed.get(), i, corrected);
        // Only faults of the name itself are reported, not clashes with corrected names; a name
        // that cannot be corrected keeps its name and is always reported.
        ovixFieldNameErrorType own = CheckFieldError(name, working.get(), i);
        if (own != ovixFieldNameValid) {
          hr = report(i, own);
        } else if (!fixable) {
          hr = report(i, kind);
        }
      } else if (truncated_[static_cast<size_t>(i)]) {
        hr = report(i, ovixFieldNameTruncated);
      }
      if (FAILED(hr)) return hr;
    }

    ChangeOIDField(&fixed);
    ChangeGeometryFieldName(&fixed);
    LONG fixedCount = 0;
    fixed->get_FieldCount(&fixedCount);
    for (LONG i = 0; i < fixedCount; ++i) CorrectFileSystemOIDFieldName(i, &fixed);

    if (found) *errors = static_cast<IEnumFieldError*>(found.detach());
    *fixedFields = fixed.detach();
    return S_OK;
  });
}

HRESULT FieldChecker::ValidateField(LONG index, IFields* fields, IEnumFieldError** errors,
                                    IFields** fixedFields) {
  return Guarded([&] {
    SetupDictionary();
    earlierDuplicatesOnly_ = false;
    if (!fields || !errors || !fixedFields) return E_POINTER;
    *errors = nullptr;
    *fixedFields = nullptr;
    ComPtr<IFields> fixed = CloneFields(fields);
    if (!fixed) return E_FAIL;
    truncated_.assign(1, 0);
    ComPtr<IField> field;
    if (FAILED(fixed->get_Field(index, field.put())) || !field) return E_INVALIDARG;
    String name = NameOf(field.get());

    if (IsMapServerSource()) {
      ParseColumnNames record = ParseColumnName(name);
      if (!record.table.IsNull()) {
        name = record.column;
        Rename(fixed.get(), index, name);
      }
    }
    if (validateWorkspace_ && truncate_ && LocaleLength(name) > maxNameLength_) {
      truncated_[0] = 1;
      while (!name.IsEmpty() && CodePageLength(name) > maxNameLength_)
        name = name.Left(name.GetLength() - 1);
      Rename(fixed.get(), index, name);
    }

    ovixFieldNameErrorType kind = CheckFieldError(name, fixed.get(), index);
    if (kind == ovixFieldNameValid && truncated_[0]) kind = ovixFieldNameTruncated;
    if (kind != ovixFieldNameValid && kind != ovixFieldNameTruncated) {
      String corrected;
      if (SUCCEEDED(CorrectFieldError(name, kind, fixed.get(), index, &corrected))) {
        Rename(fixed.get(), index, corrected);
        ComPtr<ISQLSyntaxImpl> syntax;
        ComPtr<IFieldImpl> impl;
        BString queryName;
        if (validateWorkspace_ &&
            SUCCEEDED(validateWorkspace_->QueryInterface(IID_ISQLSyntaxImpl, syntax.put_void())) &&
            syntax &&
            SUCCEEDED(syntax->GetQueryFieldName(BString(corrected.c_str()), &queryName)) &&
            queryName.get() && SUCCEEDED(field->QueryInterface(IID_IFieldImpl, impl.put_void()))) {
          impl->put_QueryName(queryName);
        }
      }
    }
    ComPtr<FieldErrorEnum> found;
    if (kind != ovixFieldNameValid) {
      found = ComPtr<FieldErrorEnum>::Adopt(new FieldErrorEnum());
      HRESULT hr = found->Add(0, kind);
      if (FAILED(hr)) return hr;
    }
    CorrectFileSystemOIDFieldName(index, &fixed);
    if (found) *errors = static_cast<IEnumFieldError*>(found.detach());
    *fixedFields = fixed.detach();
    return S_OK;
  });
}

}  // namespace recordkit
