#include "geostore/inmemory/in_memory_workspace_base.h"

#include <ids/geodatabase/in_memory.h>
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/objects/uid.h>
#include <interfaces/system/clone.h>
#include <platform/bstring.h>
#include <platform/guarded.h>
#include <recordkitlib/sql_parse.h>
#include <zyqcore/create_instance.h>
#include <zyqcore/variant.h>

#include <cwctype>

#include <framework/base_array.h>
#include <framework/enum_bstr.h>
#include <framework/enumerator.h>

#include "in_memory_support.h"

namespace geostore {

using inmemory::CopyText;
using inmemory::Make;

namespace {

constexpr const wchar_t* kInvalidCharacters = L"`~@#$%^&*()-+=|\\,<>?/{}.!'[]:;";

std::wstring Lower(const wchar_t* text) {
  std::wstring key(text ? text : L"");
  for (wchar_t& c : key) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return key;
}

// The name of a registered dataset as a new name object.
ComPtr<IDatasetName> NameOf(ITable* table) {
  ComPtr<IDataset> dataset = QueryAs<IDataset>(table);
  ComPtr<IName> name;
  if (!dataset || FAILED(dataset->get_FullName(name.put())) || !name) return {};
  return QueryAs<IDatasetName>(name.get());
}

template <class IEnum, class Item>
HRESULT HandOut(std::vector<ComPtr<Item>>& items, IEnum** out) {
  framework::BaseArray<Item*> array(static_cast<int>(items.size()));
  for (auto& item : items) {
    if (!array.Insert(item.get())) return E_OUTOFMEMORY;
  }
  return framework::SimpleEnumerator<IEnum, Item>::Create(nullptr, array, true, out);
}

}  // namespace

InMemoryWorkspaceBase::InMemoryWorkspaceBase() = default;

InMemoryWorkspaceBase::~InMemoryWorkspaceBase() {
  // A table still registered here holds no reference on this workspace (a class would): the
  // registry's own references are given back so that nothing is leaked.
  for (ITable* table : RegisteredTables()) table->Release();
  registry_.Clear();
}

std::vector<ITable*> InMemoryWorkspaceBase::RegisteredTables() const {
  std::vector<ITable*> tables;
  for (auto* entry = registry_.First(); entry; entry = registry_.Next(entry)) {
    tables.push_back(entry->value);
  }
  return tables;
}

HRESULT InMemoryWorkspaceBase::Create(BSTR uniqueName, BSTR name, IWorkspaceFactory* factory) {
  if (!factory) return E_POINTER;
  return Guarded([&]() -> HRESULT {
    m_name = name ? name : L"";
    m_uniqueName = uniqueName ? uniqueName : L"";
    putref_WorkspaceFactory(factory);
    ComPtr<IUID> id;
    m_foreignFactory = true;
    if (SUCCEEDED(factory->GetClassID(id.put())) && id) {
      if (ComPtr<IUIDAdmin> admin = QueryAs<IUIDAdmin>(id.get())) {
        GUID guid{};
        if (SUCCEEDED(admin->get_GUID(&guid))) {
          m_foreignFactory = guid != CLSID_InMemoryWorkspaceFactory;
        }
      }
    }
    m_browseName = m_name + L":" + m_uniqueName;
    m_connectionProperties = Make<IPropertySet>(CLSID_PropertySet);
    if (!m_connectionProperties) return E_OUTOFMEMORY;
    m_connectionProperties->SetProperty(BString(L"CLSID"), Variant(m_uniqueName.c_str()));
    m_connectionProperties->SetProperty(BString(L"DATABASE"), Variant(m_name.c_str()));
    return S_OK;
  });
}

// IWorkspace

HRESULT InMemoryWorkspaceBase::get_ConnectionProperties(IPropertySet** properties) {
  return m_connectionProperties.CopyTo(properties);
}

HRESULT InMemoryWorkspaceBase::get_WorkspaceFactory(IWorkspaceFactory** factory) {
  return m_factory.CopyTo(factory);
}

HRESULT InMemoryWorkspaceBase::get_PathName(BSTR* path) { return get_BrowseName(path); }

HRESULT InMemoryWorkspaceBase::get_Type(ovixWorkspaceType* type) {
  if (!type) return E_POINTER;
  *type = static_cast<ovixWorkspaceType>(0);
  return S_OK;
}

HRESULT InMemoryWorkspaceBase::IsDirectory(VARIANT_BOOL* directory) {
  if (!directory) return E_POINTER;
  *directory = VARIANT_FALSE;
  return S_OK;
}

HRESULT InMemoryWorkspaceBase::ExecuteSQL(BSTR) { return E_NOTIMPL; }

HRESULT InMemoryWorkspaceBase::IsDirty() { return m_isDirty ? S_OK : S_FALSE; }

HRESULT InMemoryWorkspaceBase::get_Datasets(ovixDatasetType type, IEnumDataset** datasets) {
  if (!datasets) return E_POINTER;
  *datasets = nullptr;
  return Guarded([&]() -> HRESULT {
    std::vector<ComPtr<IDataset>> items;
    for (ITable* table : RegisteredTables()) {
      ComPtr<IDataset> dataset = QueryAs<IDataset>(table);
      if (!dataset) continue;
      const bool feature = static_cast<bool>(QueryAs<IFeatureClass>(table));
      if (type == ovixDatasetTypeAny || type == ovixDatasetTypeTable ||
          ((type == ovixDatasetTypeGeo || type == ovixDatasetTypeFeatureClass) && feature)) {
        items.push_back(dataset);
      }
    }
    return HandOut<IEnumDataset>(items, datasets);
  });
}

HRESULT InMemoryWorkspaceBase::get_DatasetNames(ovixDatasetType type, IEnumDatasetName** names) {
  if (!names) return E_POINTER;
  *names = nullptr;
  return Guarded([&]() -> HRESULT {
    std::vector<ComPtr<IDatasetName>> items;
    for (ITable* table : RegisteredTables()) {
      if (!QueryAs<IDataset>(table)) continue;
      const bool feature = static_cast<bool>(QueryAs<IFeatureClass>(table));
      if (type == ovixDatasetTypeAny || type == ovixDatasetTypeTable ||
          ((type == ovixDatasetTypeGeo || type == ovixDatasetTypeFeatureClass) && feature)) {
        if (ComPtr<IDatasetName> name = NameOf(table)) items.push_back(name);
      }
    }
    return HandOut<IEnumDatasetName>(items, names);
  });
}

// IWorkspaceConnection

HRESULT InMemoryWorkspaceBase::put_PathName(BSTR) { return S_OK; }

HRESULT InMemoryWorkspaceBase::IsConnectedAs(IPropertySet* properties, VARIANT_BOOL* connected) {
  if (!properties || !connected) return E_POINTER;
  *connected = VARIANT_FALSE;
  return S_OK;
}

HRESULT InMemoryWorkspaceBase::put_ConnectionProperties(IPropertySet* properties) {
  if (!properties) return E_POINTER;
  ComPtr<IClone> source = QueryAs<IClone>(properties);
  ComPtr<IClone> copy;
  if (source) source->Clone(copy.put());
  m_connectionProperties = QueryAs<IPropertySet>(copy.get());
  return S_OK;
}

HRESULT InMemoryWorkspaceBase::putref_WorkspaceFactory(IWorkspaceFactory* factory) {
  if (!factory) return E_POINTER;
  if (factory != m_factory.get()) m_factory = ComPtr<IWorkspaceFactory>(factory);
  return S_OK;
}

// The table registry.

HRESULT InMemoryWorkspaceBase::FindTable(BSTR name, ITable** table) {
  if (!table) return E_POINTER;
  *table = nullptr;
  return Guarded([&]() -> HRESULT {
    ITable* found = nullptr;
    if (!registry_.Lookup(Lower(name), &found)) return S_FALSE;
    found->AddRef();
    *table = found;
    return S_OK;
  });
}

HRESULT InMemoryWorkspaceBase::RegisterTable(BSTR name, ITable* table) {
  if (!table) return E_POINTER;
  return Guarded([&]() -> HRESULT {
    const std::wstring key = Lower(name);
    ITable* held = nullptr;
    const bool replacing = registry_.Lookup(key, &held);
    table->AddRef();
    HRESULT hr = registry_.Insert(key, table);
    if (FAILED(hr)) {
      table->Release();
      return hr;
    }
    if (replacing) held->Release();
    return S_OK;
  });
}

HRESULT InMemoryWorkspaceBase::UnregisterTable(BSTR name) {
  return Guarded([&]() -> HRESULT {
    const std::wstring key = Lower(name);
    ITable* held = nullptr;
    if (!registry_.Lookup(key, &held)) return S_FALSE;
    registry_.Remove(key);
    held->Release();
    return S_OK;
  });
}

HRESULT InMemoryWorkspaceBase::OpenTable(BSTR name, ITable** table) {
  if (!name || !table) return E_POINTER;
  *table = nullptr;
  HRESULT hr = FindTable(name, table);
  return hr == S_OK ? S_OK : FAILED(hr) ? hr : E_FAIL;
}

HRESULT InMemoryWorkspaceBase::OpenFeatureClass(BSTR name, IFeatureClass** featureClass) {
  if (!name || !featureClass) return E_POINTER;
  *featureClass = nullptr;
  ComPtr<ITable> table;
  HRESULT hr = FindTable(name, table.put());
  if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
  return table->QueryInterface(IID_IFeatureClass, reinterpret_cast<void**>(featureClass));
}

HRESULT InMemoryWorkspaceBase::OpenFeatureDataset(BSTR name, IFeatureDataset** dataset) {
  if (!name || !dataset) return E_POINTER;
  *dataset = nullptr;
  return E_NOTIMPL;
}

HRESULT InMemoryWorkspaceBase::DeleteByName(IDatasetName* name) {
  if (!name) return E_POINTER;
  BString text;
  HRESULT hr = name->get_Name(&text);
  if (FAILED(hr)) return hr;
  return UnregisterTable(text.get());
}

HRESULT InMemoryWorkspaceBase::CanDelete(IName* name, VARIANT_BOOL* canDelete) {
  if (!name || !canDelete) return E_POINTER;
  *canDelete = VARIANT_FALSE;
  ComPtr<IDatasetName> datasetName = QueryAs<IDatasetName>(name);
  BString text;
  if (!datasetName || FAILED(datasetName->get_Name(&text))) return S_OK;
  ComPtr<ITable> table;
  if (FindTable(text.get(), table.put()) == S_OK) *canDelete = VARIANT_TRUE;
  return S_OK;
}

HRESULT InMemoryWorkspaceBase::get_TableNames(IDatasetName* container, IEnumDatasetName** names) {
  if (!container || !names) return E_POINTER;
  *names = nullptr;
  return Guarded([&]() -> HRESULT {
    std::vector<ComPtr<IDatasetName>> items;
    for (ITable* table : RegisteredTables()) {
      if (!QueryAs<IDataset>(table) || QueryAs<IFeatureClass>(table)) continue;
      if (ComPtr<IDatasetName> name = NameOf(table)) items.push_back(name);
    }
    return HandOut<IEnumDatasetName>(items, names);
  });
}

HRESULT InMemoryWorkspaceBase::get_FeatureClassNames(IDatasetName* container,
                                                     IEnumDatasetName** names) {
  if (!container || !names) return E_POINTER;
  *names = nullptr;
  return Guarded([&]() -> HRESULT {
    std::vector<ComPtr<IDatasetName>> items;
    for (ITable* table : RegisteredTables()) {
      if (!QueryAs<IDataset>(table) || !QueryAs<IFeatureClass>(table)) continue;
      if (ComPtr<IDatasetName> name = NameOf(table)) items.push_back(name);
    }
    HRESULT hr = HandOut<IEnumDatasetName>(items, names);
    return FAILED(hr) ? hr : S_FALSE;
  });
}

HRESULT InMemoryWorkspaceBase::get_RelationshipClassNames(IDatasetName* container,
                                                          IEnumDatasetName** names) {
  if (!container || !names) return E_POINTER;
  HRESULT hr = framework::EmptyEnum<IEnumDatasetName, IDatasetName>::Create(names);
  return FAILED(hr) ? hr : S_FALSE;
}

HRESULT InMemoryWorkspaceBase::get_GeometricNetworkNames(IDatasetName* container,
                                                         IEnumDatasetName** names) {
  return get_RelationshipClassNames(container, names);
}

// IGeodatabaseRelease

HRESULT InMemoryWorkspaceBase::get_MajorVersion(LONG* major) {
  return major ? E_NOTIMPL : E_POINTER;
}
HRESULT InMemoryWorkspaceBase::get_MinorVersion(LONG* minor) {
  return minor ? E_NOTIMPL : E_POINTER;
}
HRESULT InMemoryWorkspaceBase::get_BugfixVersion(LONG* bugfix) {
  return bugfix ? E_NOTIMPL : E_POINTER;
}

// IDataset

HRESULT InMemoryWorkspaceBase::get_Name(BSTR* name) { return CopyText(m_name, name); }

HRESULT InMemoryWorkspaceBase::get_BrowseName(BSTR* name) { return CopyText(m_browseName, name); }

HRESULT InMemoryWorkspaceBase::put_BrowseName(BSTR name) {
  return Guarded([&] {
    m_browseName = name ? name : L"";
    return S_OK;
  });
}

HRESULT InMemoryWorkspaceBase::get_FullName(IName** name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  return Guarded([&]() -> HRESULT {
    ComPtr<IWorkspaceName2> workspaceName = Make<IWorkspaceName2>(CLSID_WorkspaceName);
    ComPtr<IWorkspaceNameImpl> impl = QueryAs<IWorkspaceNameImpl>(workspaceName.get());
    if (!impl) return E_FAIL;
    HRESULT hr = impl->Init(nullptr, m_connectionProperties.get(), m_factory.get());
    if (FAILED(hr)) return hr;
    BString browse;
    if (SUCCEEDED(get_BrowseName(&browse))) workspaceName->put_BrowseName(browse.get());
    return workspaceName->QueryInterface(IID_IName, reinterpret_cast<void**>(name));
  });
}

HRESULT InMemoryWorkspaceBase::get_Type(ovixDatasetType* type) {
  if (!type) return E_POINTER;
  *type = ovixDatasetTypeContainer;
  return S_OK;
}

HRESULT InMemoryWorkspaceBase::get_Workspace(IWorkspace** workspace) {
  if (!workspace) return E_POINTER;
  *workspace = nullptr;
  return E_FAIL;
}

HRESULT InMemoryWorkspaceBase::Delete() {
  // Deleting a class unregisters it, so the list is taken first; each class is held while its
  // deletion runs, and the workspace while the classes let it go.
  IWorkspace* self = static_cast<IWorkspace*>(this);
  self->AddRef();
  std::vector<ComPtr<ITable>> tables;
  Guarded([&] {
    for (ITable* table : RegisteredTables()) tables.emplace_back(table);
  });
  for (auto& table : tables) {
    if (ComPtr<IDataset> dataset = QueryAs<IDataset>(table.get())) dataset->Delete();
  }
  tables.clear();
  HRESULT hr = E_FAIL;
  if (ComPtr<IWorkspaceFactoryImpl> factory = QueryAs<IWorkspaceFactoryImpl>(m_factory.get())) {
    hr = factory->RemoveFromCache(self);
  }
  self->Release();
  return hr;
}

// IWorkspaceEdit

HRESULT InMemoryWorkspaceBase::IsBeingEdited(VARIANT_BOOL* beingEdited) {
  if (!beingEdited) return E_POINTER;
  *beingEdited = m_isEditing ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// ISQLSyntax

HRESULT InMemoryWorkspaceBase::QualifyTableName(BSTR, BSTR, BSTR table, BSTR* qualified) {
  if (!qualified) return E_POINTER;
  *qualified = nullptr;
  if (table && *table && !(*qualified = SysAllocString(table))) return E_OUTOFMEMORY;
  return S_OK;
}

HRESULT InMemoryWorkspaceBase::QualifyColumnName(BSTR table, BSTR column, BSTR* qualified) {
  if (!qualified) return E_POINTER;
  *qualified = nullptr;
  if (!column || !*column) return GDB_E_INVALID_NAME;
  return Guarded([&] {
    std::wstring text = table && *table ? std::wstring(table) + L"." + column : column;
    return CopyText(text, qualified);
  });
}

HRESULT InMemoryWorkspaceBase::ParseTableName(BSTR fullName, BSTR*, BSTR*, BSTR* table) {
  if (!table) return E_POINTER;
  *table = nullptr;
  if (fullName && *fullName && !(*table = SysAllocString(fullName))) return E_OUTOFMEMORY;
  return S_OK;
}

HRESULT InMemoryWorkspaceBase::ParseColumnName(BSTR fullName, BSTR* database, BSTR* owner,
                                               BSTR* table, BSTR* column) {
  if (!database || !owner || !table || !column) return E_POINTER;
  *database = *owner = *table = *column = nullptr;
  return Guarded([&]() -> HRESULT {
    std::vector<std::wstring> parts(1);
    for (const wchar_t* c = fullName ? fullName : L""; *c; ++c) {
      if (*c == L'.') {
        parts.emplace_back();
      } else {
        parts.back() += *c;
      }
    }
    if (parts.size() == 1) return CopyText(parts[0], column);
    if (parts.size() == 2) {
      HRESULT hr = CopyText(parts[0], table);
      return FAILED(hr) ? hr : CopyText(parts[1], column);
    }
    return S_OK;
  });
}

// The syntax answers are the SQL parser's, so that a where clause written with them is one the
// parser accepts.
HRESULT InMemoryWorkspaceBase::GetKeywords(IEnumBSTR** keywords) {
  if (!keywords) return E_POINTER;
  *keywords = nullptr;
  return Guarded([&]() -> HRESULT {
    std::vector<std::wstring> words;
    recordkitlib::SqlParse::GetKeywords(&words);
    auto list = ComPtr<framework::EnumBSTR>::Adopt(new framework::EnumBSTR());
    for (auto word = words.rbegin(); word != words.rend(); ++word) {
      HRESULT hr = list->Add(BString(word->c_str()).get());
      if (FAILED(hr)) return hr;
    }
    return list->QueryInterface(IID_IEnumBSTR, reinterpret_cast<void**>(keywords));
  });
}

HRESULT InMemoryWorkspaceBase::GetInvalidCharacters(BSTR* characters) {
  return CopyText(kInvalidCharacters, characters);
}

HRESULT InMemoryWorkspaceBase::GetInvalidStartingCharacters(BSTR* characters) {
  return CopyText(kInvalidCharacters, characters);
}

HRESULT InMemoryWorkspaceBase::GetFunctionName(LONG function, BSTR* name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  return Guarded([&]() -> HRESULT {
    std::wstring text;
    if (!recordkitlib::SqlParse::GetFunctionName(function, &text)) return S_FALSE;
    return CopyText(text, name);
  });
}

HRESULT InMemoryWorkspaceBase::GetSpecialCharacter(LONG character, BSTR* text) {
  if (!text) return E_POINTER;
  *text = nullptr;
  char special = 0;
  if (!recordkitlib::SqlParse::GetSpecialCharacter(character, &special)) return S_FALSE;
  const wchar_t wide[] = {static_cast<wchar_t>(static_cast<unsigned char>(special)), 0};
  return CopyText(wide, text);
}

HRESULT InMemoryWorkspaceBase::GetSupportedPredicates(LONG* predicates) {
  if (!predicates) return E_POINTER;
  *predicates = recordkitlib::SqlParse::GetSupportedPredicates();
  return S_OK;
}

HRESULT InMemoryWorkspaceBase::GetSupportedClauses(LONG* clauses) {
  if (!clauses) return E_POINTER;
  *clauses = recordkitlib::SqlParse::GetSupportedClauses();
  return S_OK;
}

namespace {

HRESULT AnswerCase(bool sensitive, VARIANT_BOOL* answer) {
  if (!answer) return E_POINTER;
  *answer = sensitive ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

}  // namespace

HRESULT InMemoryWorkspaceBase::GetIdentifierCase(VARIANT_BOOL* caseSensitive) {
  return AnswerCase(recordkitlib::SqlParse::GetIdentifierCase(), caseSensitive);
}

HRESULT InMemoryWorkspaceBase::GetDelimitedIdentifierCase(VARIANT_BOOL* caseSensitive) {
  return AnswerCase(recordkitlib::SqlParse::GetDelimitedIdentifierCase(), caseSensitive);
}

HRESULT InMemoryWorkspaceBase::GetStringComparisonCase(VARIANT_BOOL* caseSensitive) {
  return AnswerCase(recordkitlib::SqlParse::GetStringComparisonCase(), caseSensitive);
}

// IWorkspaceProperties

HRESULT InMemoryWorkspaceBase::get_Property(ovixWorkspacePropertyGroupType group, LONG property,
                                            IWorkspaceProperty** value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  return Guarded([&]() -> HRESULT {
    ComPtr<IWorkspaceProperty> made = Make<IWorkspaceProperty>(CLSID_WorkspaceProperty);
    if (!made) return E_FAIL;
    made->put_IsReadOnly(VARIANT_TRUE);
    Variant answer;
    bool supported = true;
    auto flag = [&](bool on) { answer = Variant(on); };
    if (group == 1) {
      switch (property) {
        case 0:
        case 3:
        case 4:
        case 7: flag(false); break;
        case 1: flag(!m_foreignFactory); break;
        case 2:
        case 10: flag(true); break;
        case 9: flag(m_foreignFactory); break;
        default: supported = false;
      }
    } else if (group == 2) {
      switch (property) {
        case 1:
        case 4:
        case 5:
        case 6: flag(false); break;
        case 2:
        case 3: flag(true); break;
        case 7: answer = Variant(int32_t{64}); break;
        default: supported = false;
      }
    } else {
      supported = false;
    }
    made->put_IsSupported(supported ? VARIANT_TRUE : VARIANT_FALSE);
    if (supported) made->put_PropertyValue(answer);
    *value = made.detach();
    return supported ? S_OK : S_FALSE;
  });
}

}  // namespace geostore
