// FieldChecker: field and table names checked and corrected for a target workspace, the special
// fields of file-system and database targets, map-server column names, and names that cannot be
// corrected.
#include <interfaces/geodatabase/name_checking.h>
#include <interfaces/geodatabase/result_codes.h>

#include <string>
#include <utility>
#include <vector>

#include "names/field_checker.h"
#include "schema_fixture.h"
#include "test_workspace.h"

namespace recordkit {

namespace {

using Errors = std::vector<std::pair<LONG, ovixFieldNameErrorType>>;

struct FieldDef {
  const wchar_t* name;
  ovixFieldType type = ovixFieldTypeString;
};

class FieldCheckerTest : public SchemaTest {
 protected:
  ComPtr<IFields> FieldsOf(std::initializer_list<FieldDef> defs) {
    ComPtr<IFieldsEdit> fields = New<IFieldsEdit>(CLSID_Fields);
    for (const FieldDef& def : defs)
      EXPECT_EQ(fields->AddField(NewField(def.name, def.type).get()), S_OK);
    return QueryAs<IFields>(fields.get());
  }
  ComPtr<IFieldChecker> NewChecker(const WorkspaceSetup* target = nullptr,
                                   const WorkspaceSetup* input = nullptr) {
    ComPtr<IFieldChecker> checker = New<IFieldChecker>(CLSID_FieldChecker);
    if (target) {
      EXPECT_EQ(checker->putref_ValidateWorkspace(TestWorkspace::Create(*target).get()), S_OK);
    }
    if (input) {
      EXPECT_EQ(checker->put_InputWorkspace(TestWorkspace::Create(*input).get()), S_OK);
    }
    return checker;
  }
  static std::vector<std::wstring> Names(IFields* fields) {
    std::vector<std::wstring> names;
    LONG count = 0;
    fields->get_FieldCount(&count);
    for (LONG i = 0; i < count; ++i) {
      ComPtr<IField> field;
      BString name;
      fields->get_Field(i, field.put());
      field->get_Name(&name);
      names.emplace_back(name.get() ? name.get() : L"");
    }
    return names;
  }
  static Errors ErrorsOf(IEnumFieldError* errors) {
    Errors found;
    ComPtr<IFieldError> error;
    while (errors && errors->Next(error.put()) == S_OK) {
      LONG index = -1;
      ovixFieldNameErrorType kind = ovixFieldNameValid;
      error->get_FieldIndex(&index);
      error->get_FieldError(&kind);
      found.emplace_back(index, kind);
    }
    return found;
  }
  struct Result {
    std::vector<std::wstring> names;
    Errors errors;
  };
  Result Check(IFieldChecker* checker, IFields* fields) {
    ComPtr<IEnumFieldError> errors;
    ComPtr<IFields> fixed;
    EXPECT_EQ(checker->Validate(fields, errors.put(), fixed.put()), S_OK);
    if (!fixed) return {};
    return {Names(fixed.get()), ErrorsOf(errors.get())};
  }
};

struct Case {
  const char* what;
  std::vector<std::wstring> input;
  std::vector<std::wstring> fixed;
  Errors errors;
};

TEST_F(FieldCheckerTest, NamesAreCorrectedAndFaultsReported) {
  const std::vector<Case> cases = {
      {"duplicate in another case",
       {L"NAME", L"name"},
       {L"NAME", L"name_1"},
       {{1, ovixFieldNameDuplicate}}},
      {"a clash with a corrected name is not reported",
       {L"A", L"A", L"A_1"},
       {L"A", L"A_1", L"A_12"},
       {{1, ovixFieldNameDuplicate}}},
      {"trailing digits after an underscore",
       {L"ROAD_9", L"ROAD_9"},
       {L"ROAD_9", L"ROAD_9_10"},
       {{1, ovixFieldNameDuplicate}}},
      {"trailing digits without an underscore",
       {L"ROAD1", L"road1"},
       {L"ROAD1", L"road1_1"},
       {{1, ovixFieldNameDuplicate}}},
      {"trailing underscore",
       {L"ROAD_", L"ROAD_"},
       {L"ROAD_", L"ROAD_1"},
       {{1, ovixFieldNameDuplicate}}},
      {"reserved word",
       {L"SELECT", L"Order"},
       {L"SELECT_", L"Order_"},
       {{0, ovixFieldNameReserved}, {1, ovixFieldNameReserved}}},
      {"bad starting character and blank",
       {L"2nd street"},
       {L"nd_street"},
       {{0, ovixFieldNameBadCharacter}}},
      {"only digits", {L"123"}, {L"F1"}, {{0, ovixFieldNameBadCharacter}}},
      {"valid names", {L"Parcel", L"Owner_2"}, {L"Parcel", L"Owner_2"}, {}},
  };
  for (const Case& c : cases) {
    ComPtr<IFieldsEdit> fields = New<IFieldsEdit>(CLSID_Fields);
    for (const std::wstring& name : c.input)
      fields->AddField(NewField(name.c_str(), ovixFieldTypeString).get());
    Result result = Check(NewChecker().get(), QueryAs<IFields>(fields.get()).get());
    EXPECT_EQ(result.names, c.fixed) << c.what;
    EXPECT_EQ(result.errors, c.errors) << c.what;
    EXPECT_EQ(Names(QueryAs<IFields>(fields.get()).get()), c.input)
        << "the input stays as it was: " << c.what;
  }
}

TEST_F(FieldCheckerTest, TargetLimitsShortenNames) {
  WorkspaceSetup target;
  target.maxNameLength = 10;
  ComPtr<IFieldChecker> checker = NewChecker(&target);
  Result result = Check(checker.get(),
                        FieldsOf({{L"POPULATION_DENSITY"}, {L"POPULATION_TOTAL"}, {L"ID"}}).get());
  EXPECT_EQ(result.names, (std::vector<std::wstring>{L"POPULATION", L"POPULATI_1", L"ID"}));
  EXPECT_EQ(result.errors, (Errors{{0, ovixFieldNameTruncated}, {1, ovixFieldNameDuplicate}}));

  target.maxNameLength = 6;
  result = Check(NewChecker(&target).get(), FieldsOf({{L"SELECT"}}).get());
  EXPECT_EQ(result.names, std::vector<std::wstring>{L"SELEC_"});
}

TEST_F(FieldCheckerTest, TargetSyntaxReplacesTheDictionary) {
  WorkspaceSetup target;
  target.hasSyntax = true;
  target.keywords = {L"ROAD"};
  target.invalidChars = L"-";
  target.invalidStartingChars = L"9";
  ComPtr<IFieldChecker> checker = NewChecker(&target);
  Result result =
      Check(checker.get(), FieldsOf({{L"ROAD"}, {L"SELECT"}, {L"a-b"}, {L"9x"}, {L"a.b"}}).get());
  EXPECT_EQ(result.names, (std::vector<std::wstring>{L"ROAD_", L"SELECT", L"a_b", L"x", L"a.b"}));
  ComPtr<ISqlKeywordDictionary> dictionary;
  checker->get_ValidateDictionary(dictionary.put());
  LONG count = 0;
  dictionary->get_Count(&count);
  EXPECT_EQ(count, 1);
}

TEST_F(FieldCheckerTest, NamesThatCannotBeCorrectedAreReportedUnchanged) {
  struct Impossible {
    const char* what;
    WorkspaceSetup target;
    std::vector<std::wstring> input;
    Errors errors;
  };
  WorkspaceSetup noUnderscore;
  noUnderscore.hasSyntax = true;
  noUnderscore.invalidChars = L"-_";
  WorkspaceSetup startCycle;
  startCycle.hasSyntax = true;
  startCycle.invalidStartingChars = L"F0123456789";
  WorkspaceSetup tiny;
  tiny.maxNameLength = 1;
  const Impossible cases[] = {
      {"the target forbids the replacement character",
       noUnderscore,
       {L"a-b"},
       {{0, ovixFieldNameBadCharacter}}},
      {"the starting-character rule goes round",
       startCycle,
       {L"9"},
       {{0, ovixFieldNameBadCharacter}}},
      {"the suffix alone is longer than the limit",
       tiny,
       {L"A", L"a"},
       {{1, ovixFieldNameDuplicate}}},
  };
  for (const Impossible& c : cases) {
    ComPtr<IFieldsEdit> fields = New<IFieldsEdit>(CLSID_Fields);
    for (const std::wstring& name : c.input)
      fields->AddField(NewField(name.c_str(), ovixFieldTypeString).get());
    Result result = Check(NewChecker(&c.target).get(), QueryAs<IFields>(fields.get()).get());
    EXPECT_EQ(result.names, c.input) << c.what;
    EXPECT_EQ(result.errors, c.errors) << c.what;
  }
  BString fixed;
  LONG flags = 0;
  EXPECT_EQ(NewChecker(&noUnderscore)->ValidateTableName(BString(L"my-table"), &fixed, &flags),
            GDB_E_INVALID_NAME);
  EXPECT_FALSE(fixed.get());
}

TEST_F(FieldCheckerTest, ValidateFieldChecksOneFieldAgainstAllOthers) {
  ComPtr<IFields> fields = FieldsOf({{L"A"}, {L"Name"}, {L"B"}, {L"NAME"}});
  ComPtr<IEnumFieldError> errors;
  ComPtr<IFields> fixed;
  ComPtr<IFieldChecker> checker = NewChecker();
  ASSERT_EQ(checker->ValidateField(3, fields.get(), errors.put(), fixed.put()), S_OK);
  EXPECT_EQ(Names(fixed.get()), (std::vector<std::wstring>{L"A", L"Name", L"B", L"NAME_1"}));
  EXPECT_EQ(ErrorsOf(errors.get()), (Errors{{0, ovixFieldNameDuplicate}}));
  // Later fields count as duplicates too.
  ASSERT_EQ(checker->ValidateField(1, fields.get(), errors.put(), fixed.put()), S_OK);
  EXPECT_EQ(Names(fixed.get())[1], L"Name_1");
  EXPECT_EQ(checker->ValidateField(4, fields.get(), errors.put(), fixed.put()), E_INVALIDARG);
  EXPECT_EQ(checker->ValidateField(0, nullptr, errors.put(), fixed.put()), E_POINTER);

  // A target with a syntax gives the corrected field its query name.
  WorkspaceSetup target;
  target.hasSyntax = true;
  target.keywords = {L"SELECT"};
  ASSERT_EQ(NewChecker(&target)->ValidateField(0, FieldsOf({{L"select"}}).get(), errors.put(),
                                               fixed.put()),
            S_OK);
  ComPtr<IField> field;
  fixed->get_Field(0, field.put());
  BString queryName;
  QueryAs<IFieldImpl>(field.get())->get_QueryName(&queryName);
  EXPECT_STREQ(queryName.get(), L"SELECT_");
}

TEST_F(FieldCheckerTest, SpecialFieldsOfTheTarget) {
  WorkspaceSetup fileSystem;
  fileSystem.type = ovixFileSystemWorkspace;
  WorkspaceSetup database;
  struct Special {
    const char* what;
    const WorkspaceSetup* target;
    const WorkspaceSetup* input;
    std::initializer_list<FieldDef> fields;
    std::vector<std::wstring> fixed;
  };
  const Special cases[] = {
      {"row-id names on a file-system target",
       &fileSystem,
       nullptr,
       {{L"FID", ovixFieldTypeOID}, {L"oid"}, {L"ROWID", ovixFieldTypeInteger}},
       {L"FID", L"oid_", L"ROWID_"}},
      {"shape field on a file-system target",
       &fileSystem,
       nullptr,
       {{L"GEOM", ovixFieldTypeGeometry}, {L"Other", ovixFieldTypeGeometry}},
       {L"Shape", L"Other"}},
      {"a shape field already named so",
       &fileSystem,
       nullptr,
       {{L"SHAPE", ovixFieldTypeGeometry}},
       {L"SHAPE"}},
      {"file-system source to a database",
       &database,
       &fileSystem,
       {{L"FID", ovixFieldTypeOID}},
       {L"OBJECTID"}},
      {"file-system source to a file system",
       &fileSystem,
       &fileSystem,
       {{L"FID", ovixFieldTypeOID}},
       {L"FID"}},
      {"file-system source alone",
       nullptr,
       &fileSystem,
       {{L"FID", ovixFieldTypeOID}},
       {L"OBJECTID"}},
      {"database target alone", &database, nullptr, {{L"ID", ovixFieldTypeOID}}, {L"OBJECTID"}},
      {"no workspaces", nullptr, nullptr, {{L"ID", ovixFieldTypeOID}}, {L"ID"}},
      {"a row-id column becomes the object ID",
       nullptr,
       nullptr,
       {{L"Name"}, {L"ZQ_ROW_ID", ovixFieldTypeInteger}},
       {L"Name", L"OBJECTID"}},
  };
  for (const Special& c : cases) {
    Result result = Check(NewChecker(c.target, c.input).get(), FieldsOf(c.fields).get());
    EXPECT_EQ(result.names, c.fixed) << c.what;
  }
  ComPtr<IEnumFieldError> errors;
  ComPtr<IFields> fixed;
  ASSERT_EQ(NewChecker()->Validate(FieldsOf({{L"ZQ_ROW_ID", ovixFieldTypeInteger}}).get(),
                                   errors.put(), fixed.put()),
            S_OK);
  ComPtr<IField> field;
  fixed->get_Field(0, field.put());
  ovixFieldType type = ovixFieldTypeInteger;
  field->get_Type(&type);
  EXPECT_EQ(type, ovixFieldTypeOID);
}

TEST_F(FieldCheckerTest, MapServerColumnNames) {
  WorkspaceSetup source;
  source.factoryProgId = L"ovixYRB.YRBWorkspaceFactory.1";
  struct Columns {
    std::initializer_list<FieldDef> fields;
    std::vector<std::wstring> fixed;
    Errors errors;
  };
  const Columns cases[] = {
      {{{L"DB.OWNER.ROADS.NAME"}, {L"DB.OWNER.ROADS.TYPE"}}, {L"NAME", L"TYPE"}, {}},
      {{{L"ROADS.NAME"}, {L"RIVERS.NAME"}},
       {L"ROADS_NAME", L"RIVERS_NAME"},
       {{0, ovixFieldNameBadCharacter}, {1, ovixFieldNameBadCharacter}}},
      {{{L"A.ROADS.NAME"}, {L"B.RIVERS.NAME"}},
       {L"A_ROADS_NAME", L"B_RIVERS_NAME"},
       {{0, ovixFieldNameBadCharacter}, {1, ovixFieldNameBadCharacter}}},
      {{{L"ROADS.NAME"}, {L"Plain"}}, {L"ROADS_NAME", L"Plain"}, {{0, ovixFieldNameBadCharacter}}},
  };
  for (const Columns& c : cases) {
    Result result = Check(NewChecker(nullptr, &source).get(), FieldsOf(c.fields).get());
    EXPECT_EQ(result.names, c.fixed);
    EXPECT_EQ(result.errors, c.errors);
  }
}

TEST_F(FieldCheckerTest, TableNames) {
  struct Table {
    const wchar_t* name;
    HRESULT result;
    LONG flags;
    const wchar_t* fixed;
  };
  const Table cases[] = {
      {L"SELECT", S_OK, 1, L"SELECT_"},
      {L"my-table", S_OK, 2, L"my_table"},
      {L"Parcels", S_OK, 0, L"Parcels"},
      {L"   ", GDB_E_INVALID_NAME, 2, nullptr},
  };
  ComPtr<IFieldChecker> checker = NewChecker();
  for (const Table& c : cases) {
    BString fixed;
    LONG flags = -1;
    EXPECT_EQ(checker->ValidateTableName(BString(c.name), &fixed, &flags), c.result) << c.name;
    EXPECT_EQ(flags, c.flags) << c.name;
    if (c.fixed) {
      EXPECT_STREQ(fixed.get(), c.fixed);
    } else {
      EXPECT_FALSE(fixed.get());
    }
  }
  LONG flags = 0;
  EXPECT_EQ(checker->ValidateTableName(BString(L"x"), nullptr, &flags), E_POINTER);
}

TEST_F(FieldCheckerTest, ErrorsEnumerateAndStoredReferencesComeBack) {
  ComPtr<IEnumFieldError> errors;
  ComPtr<IFields> fixed;
  ComPtr<IFieldChecker> checker = NewChecker();
  ASSERT_EQ(checker->Validate(FieldsOf({{L"A"}, {L"a"}}).get(), errors.put(), fixed.put()), S_OK);
  ASSERT_TRUE(errors);
  ComPtr<IFieldError> error;
  EXPECT_EQ(errors->Next(error.put()), S_OK);
  EXPECT_EQ(errors->Next(error.put()), S_FALSE);
  EXPECT_FALSE(error);
  EXPECT_EQ(errors->Reset(), S_OK);
  EXPECT_EQ(errors->Next(error.put()), S_OK);
  EXPECT_EQ(errors->Next(nullptr), E_POINTER);

  ASSERT_EQ(checker->Validate(FieldsOf({{L"A"}}).get(), errors.put(), fixed.put()), S_OK);
  EXPECT_FALSE(errors);
  EXPECT_EQ(checker->Validate(nullptr, errors.put(), fixed.put()), E_POINTER);

  // Nothing stored: the getters hand out null.
  ComPtr<IWorkspace> workspace;
  EXPECT_EQ(checker->get_ValidateWorkspace(workspace.put()), S_OK);
  EXPECT_FALSE(workspace);
  EXPECT_EQ(checker->get_InputWorkspace(workspace.put()), S_OK);
  EXPECT_FALSE(workspace);
  EXPECT_EQ(checker->putref_ValidateDictionary(nullptr), S_OK);
  ComPtr<ISqlKeywordDictionary> dictionary;
  EXPECT_EQ(checker->get_ValidateDictionary(dictionary.put()), S_OK);
  EXPECT_FALSE(dictionary);
  Result result =
      Check(checker.get(), FieldsOf({{L"SELECT"}}).get());  // no dictionary: no reserved words
  EXPECT_EQ(result.names, std::vector<std::wstring>{L"SELECT"});
}

}  // namespace

}  // namespace recordkit
