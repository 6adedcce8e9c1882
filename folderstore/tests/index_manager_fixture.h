// The index manager tests' fixture: a table file with an object ID, a text, two non-nullable and
// one nullable integer and a shape field; index objects that record what they are told
// (FakeIndexInfo); and a manager whose index objects are fakes and whose table rows come from the
// test (TestIndexManager).
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <interfaces/geodatabase/geometry_def.h>
#include <interfaces/system/clone.h>

#include "indexes/index_manager.h"
#include "table_schema.h"

namespace folderstore {

// What one fake index object was told, kept beyond the object's life.
struct FakeIndexState {
  LONG kind = 2;
  std::vector<LONG> positions;
  std::map<LONG, Variant> entries;  // object ID -> the value at its first field
  std::vector<std::string> calls;
  HRESULT insertResult = S_OK;
  HRESULT deleteResult = S_OK;
  HRESULT updateResult = S_OK;
  HRESULT deleteIndexResult = S_OK;
  HRESULT endResult = S_OK;
  // Answers of the searches, consumed first to last; the last one stays.
  std::vector<HRESULT> searchResults{E_NOTIMPL};
  std::vector<LONG> searchIds;
  bool destroyed = false;
  bool embryonic = false;
  IIndex* definition = nullptr;  // identity only
  LONG field = 0;                // which field of the definition (attribute indexes)
};

class FakeIndexInfo : public IndexInfo {
 public:
  explicit FakeIndexInfo(std::shared_ptr<FakeIndexState> state) : state_(std::move(state)) {}
  ~FakeIndexInfo() override { state_->destroyed = true; }

  bool IsSpatial() override { return state_->kind == 3 || state_->kind == 4; }
  LONG GetType() override { return state_->kind; }
  HRESULT AddField(LONG position, IField*) override {
    state_->positions.push_back(position);
    return S_OK;
  }
  HRESULT DeleteIndex() override {
    state_->calls.push_back("DeleteIndex");
    return state_->deleteIndexResult;
  }
  HRESULT CloseIndex() override {
    state_->calls.push_back("CloseIndex");
    return S_OK;
  }
  HRESULT Truncate() override { return S_OK; }
  HRESULT RefreshCache() override {
    state_->calls.push_back("RefreshCache");
    return S_OK;
  }
  std::vector<LONG> GetFieldIndexes() override { return state_->positions; }
  HRESULT Insert(LONG objectId, tagFieldValue* values) override {
    state_->calls.push_back("Insert " + std::to_string(objectId));
    HRESULT hr = state_->insertResult;
    if (hr == kIndexNeedsRebuild) state_->insertResult = S_OK;  // the file is gone once
    if (FAILED(hr)) return hr;
    state_->entries[objectId] = Value(values);
    return S_OK;
  }
  HRESULT Delete(LONG objectId, tagFieldValue*) override {
    state_->calls.push_back("Delete " + std::to_string(objectId));
    if (FAILED(state_->deleteResult)) return state_->deleteResult;
    state_->entries.erase(objectId);
    return S_OK;
  }
  HRESULT Update(LONG objectId, tagFieldValue*, tagFieldValue* newValues) override {
    state_->calls.push_back("Update " + std::to_string(objectId));
    if (FAILED(state_->updateResult)) return state_->updateResult;
    state_->entries[objectId] = Value(newValues);
    return S_OK;
  }
  HRESULT StartLoadOnlyMode(RebuildType type) override {
    state_->calls.push_back(type == StartEmpty ? "Start empty" : "Start keep");
    if (type == StartEmpty) state_->entries.clear();
    return S_OK;
  }
  HRESULT EndLoadOnlyMode() override {
    state_->calls.push_back("End");
    return state_->endResult;
  }
  using IndexInfo::Search;
  HRESULT Search(recordkitlib::SqlNodeWhere*, IFIDSet** result) override { return Answer(result); }
  HRESULT Search(IEnvelope*, IFIDSet** result) override { return Answer(result); }
  bool IsEmbryonic() override { return state_->embryonic; }
  void SetEmbryonic() override { state_->embryonic = true; }

 private:
  Variant Value(tagFieldValue* values) const {
    return state_->positions.empty() ? Variant() : Variant(values[state_->positions[0]].value);
  }
  HRESULT Answer(IFIDSet** result) {
    state_->calls.push_back("Search");
    HRESULT hr = state_->searchResults.front();
    if (state_->searchResults.size() > 1)
      state_->searchResults.erase(state_->searchResults.begin());
    if (FAILED(hr) || hr == S_FALSE) return hr;
    auto set = test_support::CreateObject<IFIDSet>(CLSID_FIDSet);
    for (LONG id : state_->searchIds) set->Add(id);
    *result = set.detach();
    return hr;
  }
  std::shared_ptr<FakeIndexState> state_;
};

// One table row as the test gives it: values by field position and, for a shape, its extent.
struct TestRow {
  LONG objectId;
  std::map<LONG, Variant> values;
  std::vector<double> extent = {};  // xmin, ymin, xmax, ymax
};

class TestIndexManager : public IndexManager {
 public:
  using IndexManager::IndexManager;
  // Every fake made, in order.
  std::vector<std::shared_ptr<FakeIndexState>> made;
  std::vector<TestRow> rows;
  // The state of the first living fake made for the definition of that name.
  FakeIndexState* Of(const wchar_t* indexName, LONG field = 0) {
    for (auto& state : made) {
      BString name;
      if (state->destroyed || !state->definition || FAILED(state->definition->get_Name(&name)))
        continue;
      if (std::wstring(name.get()) == indexName && state->field == field) return state.get();
    }
    return nullptr;
  }

 protected:
  std::unique_ptr<IndexInfo> MakeIndexInfo(LONG kind, IIndex* index, LONG field, bool) override {
    if (kind == 5) return IndexManager::MakeIndexInfo(kind, index, field, false);
    auto state = std::make_shared<FakeIndexState>();
    state->kind = kind;
    state->definition = index;
    state->field = field;
    made.push_back(state);
    return std::make_unique<FakeIndexInfo>(state);
  }
  HRESULT ForEachTableRow(const std::vector<LONG>& fieldMap, IEnvelope* envelope,
                          const std::function<HRESULT(LONG)>& visit) override {
    for (const TestRow& row : rows) {
      for (const auto& [position, value] : row.values) {
        if (fieldMap[position] < 0) continue;
        VariantClear(&NewValues()[position].value);
        VariantCopy(&NewValues()[position].value, &value);
      }
      if (envelope && row.extent.size() == 4)
        envelope->PutCoords(row.extent[0], row.extent[1], row.extent[2], row.extent[3]);
      HRESULT hr = visit(row.objectId);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  }
};

class IndexManagerTest : public TableTest {
 protected:
  // Field positions of the fixture's table.
  static constexpr LONG kOid = 0, kName = 1, kA = 2, kB = 3, kN = 4, kShape = 5;

  void SetUp() override {
    TableTest::SetUp();
    reference_ = MakeSpatialReference(0);
    fields_ = MakeFields({MakeField({L"OBJECTID", ovixFieldTypeOID, 4, false}),
                          MakeField({L"NAME", ovixFieldTypeString, 50}),
                          MakeField({L"A", ovixFieldTypeInteger, 4, false}),
                          MakeField({L"B", ovixFieldTypeInteger, 4, false}),
                          MakeField({L"N", ovixFieldTypeInteger, 4, true}),
                          MakeShapeField(L"SHAPE", ovixGeometryPoint, reference_.get())});
    table_ = Table();
    ASSERT_EQ(S_OK, table_->Create(fields_.get(), L"DEFAULTS"));
  }

  // A manager over the table whose definitions file is "b00000009.gdbindexes".
  std::unique_ptr<TestIndexManager> Manager() {
    auto manager = std::make_unique<TestIndexManager>(
        &workspace_, table_.get(), String(L"t"), String(PathOf(L"b00000009.gdbtable").c_str()));
    manager->ReadIndexes();  // again, now with the fakes
    return manager;
  }
  std::string DefinitionsFile() const { return folder_.path() + "/b00000009.gdbindexes"; }

  // The table's field of that name, or (for a text such as LOWER(NAME)) a clone carrying it.
  ComPtr<IField> TableField(const wchar_t* text) {
    String function, plain;
    ParseFunctionalIndex(String(text), function, plain);
    ComPtr<IFields> fields;
    table_->GetFieldSet(fields.put());
    LONG position = -1;
    fields->FindField(BString(plain.c_str()), &position);
    ComPtr<IField> field;
    if (position < 0 || FAILED(fields->get_Field(position, field.put()))) return nullptr;
    if (function.IsEmpty()) return field;
    ComPtr<IClone> copy;
    QueryAs<IClone>(field.get())->Clone(copy.put());
    QueryAs<IFieldEdit>(copy.get())->put_Name(BString(text));
    return QueryAs<IField>(copy.get());
  }
  ComPtr<IIndex> DefinitionOf(const wchar_t* name, std::vector<ComPtr<IField>> fields,
                              bool unique = false) {
    auto set = test_support::CreateObject<IFieldsEdit>(CLSID_Fields);
    for (const ComPtr<IField>& field : fields) set->AddField(field.get());
    auto index = test_support::CreateObject<IIndexEdit>(CLSID_Index);
    index->put_Name(BString(name));
    index->put_IsUnique(unique ? VARIANT_TRUE : VARIANT_FALSE);
    index->putref_Fields(QueryAs<IFields>(set.get()).get());
    return QueryAs<IIndex>(index.get());
  }
  ComPtr<IIndex> Definition(const wchar_t* name, std::vector<const wchar_t*> fieldTexts,
                            bool unique = false) {
    std::vector<ComPtr<IField>> fields;
    for (const wchar_t* text : fieldTexts) fields.push_back(TableField(text));
    return DefinitionOf(name, fields, unique);
  }
  // The names of the manager's definitions, in order.
  std::vector<std::wstring> Names(IndexManager& manager) {
    ComPtr<IIndexes> indexes;
    EXPECT_EQ(S_OK, manager.GetIndexes(indexes.put()));
    LONG count = 0;
    indexes->get_IndexCount(&count);
    std::vector<std::wstring> names;
    for (LONG i = 0; i < count; ++i) {
      ComPtr<IIndex> index;
      BString name;
      indexes->get_Index(i, index.put());
      index->get_Name(&name);
      names.emplace_back(name.get());
    }
    return names;
  }

  ComPtr<ISpatialReference> reference_;
  ComPtr<IFields> fields_;
  std::unique_ptr<StandardDatafile> table_;
};

}  // namespace folderstore
