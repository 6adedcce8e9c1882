#include "nameobjects/workspace_name.h"

#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geodatabase/workspaces.h>
#include <interfaces/system/clone.h>
#include <interfaces/xml/xml_serialize_data.h>
#include <platform/bstring.h>
#include <platform/com.h>
#include <platform/guarded.h>
#include <platform/text.h>
#include <zyqcore/critical_section.h>
#include <zyqcore/create_instance.h>
#include <zyqcore/stream_io.h>
#include <zyqcore/variant.h>
#include <zyqcore/xml_namespace.h>

#include <cwctype>
#include <string>
#include <vector>

#include "fields/schema_support.h"
#include "nameobjects/name_support.h"

namespace recordkit {

namespace {

// Opening a workspace runs under one lock for the process. The lock is recursive: a factory may
// open another name while it opens this one.
ZyqCriticalSection s_criticalSection;

// The version written when every hide switch has its default; version 2 adds the switches.
constexpr SHORT kPlainVersion = 1;
constexpr SHORT kSwitchesVersion = 2;

constexpr BYTE kHideUserBit = 1;
constexpr BYTE kHideVersionBit = 2;
constexpr BYTE kHideHistoricalBit = 4;
constexpr BYTE kKeepSecretsBit = 8;

constexpr const wchar_t* kUserProperty = L"USER";
constexpr const wchar_t* kPasswordProperty = L"PASSWORD";
constexpr const wchar_t* kVersionProperty = L"VERSION";
constexpr const wchar_t* kHistoricalNameProperty = L"HISTORICAL_NAME";
constexpr const wchar_t* kHistoricalTimestampProperty = L"HISTORICAL_TIMESTAMP";

constexpr const wchar_t* kWorkspaceTypeTexts[] = {
    L"ovixFileSystemWorkspace", L"ovixLocalDatabaseWorkspace", L"ovixRemoteDatabaseWorkspace"};

// A connection property that holds a secret: its name contains one of these words, in any case.
bool IsSecretProperty(const wchar_t* name) {
  std::wstring upper(name ? name : L"");
  for (wchar_t& ch : upper) ch = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(ch)));
  for (const wchar_t* word : {L"PASSWORD", L"PASSWD", L"SECRET", L"TOKEN"}) {
    if (upper.find(word) != std::wstring::npos) return true;
  }
  return false;
}

// The names of every property of a set.
HRESULT PropertyNames(IPropertySet* set, std::vector<BString>* names) {
  Variant keys;
  Variant values;
  HRESULT hr = set->GetAllProperties(&keys, &values);
  if (FAILED(hr)) return hr;
  if (keys.vt != (VT_ARRAY | VT_BSTR) || !keys.parray) return S_OK;
  LONG lower = 0;
  LONG upper = -1;
  SafeArrayGetLBound(keys.parray, 1, &lower);
  SafeArrayGetUBound(keys.parray, 1, &upper);
  for (LONG i = lower; i <= upper; ++i) {
    BString key;
    if (SUCCEEDED(SafeArrayGetElement(keys.parray, &i, &key))) names->push_back(std::move(key));
  }
  return S_OK;
}

}  // namespace

WorkspaceName::WorkspaceName(IUnknown* outer)
    : framework::Unknown(outer), path_(L""), nameString_(L""), browseName_(L"") {
  // Without an identifier object the operations that need one fail later with E_FAIL.
  ZyqCreateInstance(CLSID_UID, nullptr, CLSCTX_ALL, IID_IUID, factoryId_.put_void());
}

HRESULT WorkspaceName::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IName) return AnswerInterface(static_cast<IName*>(this), object);
  if (riid == IID_IWorkspaceName || riid == IID_IWorkspaceName2) {
    return AnswerInterface(static_cast<IWorkspaceName2*>(this), object);
  }
  if (riid == IID_IWorkspaceNameImpl)
    return AnswerInterface(static_cast<IWorkspaceNameImpl*>(this), object);
  if (riid == IID_IPersistStream || riid == IID_IPersist) {
    return AnswerInterface(static_cast<IPersistStream*>(this), object);
  }
  if (riid == IID_IDatabaseCompact)
    return AnswerInterface(static_cast<IDatabaseCompact*>(this), object);
  if (riid == IID_INameChangeVersionImpl)
    return AnswerInterface(static_cast<INameChangeVersionImpl*>(this), object);
  if (riid == IID_IXMLSerialize) return AnswerInterface(static_cast<IXMLSerialize*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

// IName

HRESULT WorkspaceName::get_NameString(BSTR* text) { return names::CopyOut(nameString_, text); }

HRESULT WorkspaceName::put_NameString(BSTR text) {
  if (!text) return E_POINTER;
  return names::Assign(&nameString_, text);
}

HRESULT WorkspaceName::Open(IUnknown** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  ZyqCriticalSection::Scope lock(s_criticalSection);
  return Guarded([&] {
    if (!factory_) return E_FAIL;
    ComPtr<IWorkspace> workspace;
    HRESULT hr = S_OK;
    if (!path_.IsEmpty() && !properties_) {
      hr = factory_->OpenFromFile(BString(path_.c_str()), nullptr, workspace.put());
    } else {
      if (!properties_) {
        hr = ZyqCreateInstance(CLSID_PropertySet, nullptr, CLSCTX_ALL, IID_IPropertySet,
                               properties_.put_void());
        if (FAILED(hr)) return hr;
      }
      hr = factory_->Open(properties_.get(), nullptr, workspace.put());
      if (FAILED(hr)) return hr;
      if (!path_.IsEmpty()) {
        ComPtr<IWorkspaceConnection> connection = QueryAs<IWorkspaceConnection>(workspace.get());
        if (!connection) return E_FAIL;
        hr = connection->put_PathName(BString(path_.c_str()));
      }
    }
    if (FAILED(hr)) return hr;
    if (!workspace) return E_FAIL;
    return workspace->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(object));
  });
}

// IWorkspaceNameImpl

HRESULT WorkspaceName::Init(BSTR path, IPropertySet* properties, IWorkspaceFactory* factory) {
  if (!factory || !factoryId_) return E_FAIL;
  return Guarded([&] {
    // The name keeps a copy, so that the caller's later changes to its set do not reach it.
    ComPtr<IPropertySet> copy;
    if (properties) {
      HRESULT hr = names::CopyPropertySet(properties, &copy);
      if (FAILED(hr)) return hr;
    }
    path_ = schema::TextOf(path);
    properties_ = std::move(copy);
    factory_ = ComPtr<IWorkspaceFactory>(factory);
    if (FAILED(factory_->get_WorkspaceType(&type_))) return E_FAIL;
    factoryId_.reset();
    return factory_->GetClassID(factoryId_.put());
  });
}

HRESULT WorkspaceName::put_HideUserProperty(VARIANT_BOOL hide) {
  hideUser_ = hide != VARIANT_FALSE;
  // Only an explicit false asks for the secrets to be written.
  keepSecrets_ = !hideUser_;
  return S_OK;
}

HRESULT WorkspaceName::put_HideVersionProperty(VARIANT_BOOL hide) {
  hideVersion_ = hide != VARIANT_FALSE;
  return S_OK;
}

HRESULT WorkspaceName::put_HideHistoricalProperties(VARIANT_BOOL hide) {
  hideHistorical_ = hide != VARIANT_FALSE;
  return S_OK;
}

BYTE WorkspaceName::SwitchBits() const {
  return static_cast<BYTE>((hideUser_ ? kHideUserBit : 0) | (hideVersion_ ? kHideVersionBit : 0) |
                           (hideHistorical_ ? kHideHistoricalBit : 0) |
                           (keepSecrets_ ? kKeepSecretsBit : 0));
}

void WorkspaceName::SetSwitchBits(BYTE bits) {
  hideUser_ = (bits & kHideUserBit) != 0;
  hideVersion_ = (bits & kHideVersionBit) != 0;
  hideHistorical_ = (bits & kHideHistoricalBit) != 0;
  keepSecrets_ = !hideUser_ && (bits & kKeepSecretsBit) != 0;
}

HRESULT WorkspaceName::WrittenProperties(ComPtr<IPropertySet>* written) {
  written->reset();
  if (!properties_) return S_OK;
  ComPtr<IPropertySet> copy;
  HRESULT hr = names::CopyPropertySet(properties_.get(), &copy);
  if (FAILED(hr)) return hr;
  std::vector<BString> all;
  if (FAILED(hr = PropertyNames(copy.get(), &all))) return hr;
  auto same = [](const BString& name, const wchar_t* other) {
    return _wcsicmp(name.get(), other) == 0;
  };
  for (const BString& name : all) {
    bool drop = (!keepSecrets_ && IsSecretProperty(name.get())) ||
                (hideUser_ && (same(name, kUserProperty) || same(name, kPasswordProperty))) ||
                (hideVersion_ && same(name, kVersionProperty)) ||
                (hideHistorical_ &&
                 (same(name, kHistoricalNameProperty) || same(name, kHistoricalTimestampProperty)));
    if (drop && FAILED(hr = copy->RemoveProperty(name.get()))) return hr;
  }
  *written = std::move(copy);
  return S_OK;
}

// IPersistStream

HRESULT WorkspaceName::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_WorkspaceName;
  return S_OK;
}

HRESULT WorkspaceName::FactoryClassId(GUID* clsid) {
  *clsid = GUID_NULL;
  ComPtr<IUIDAdmin> admin = QueryAs<IUIDAdmin>(factoryId_.get());
  if (!admin) return E_FAIL;
  return admin->get_GUID(clsid);
}

HRESULT WorkspaceName::Save(IStream* stream, BOOL) {
  if (!stream) return E_POINTER;
  return Guarded([&] {
    GUID factoryClass = GUID_NULL;
    HRESULT hr = FactoryClassId(&factoryClass);
    if (FAILED(hr)) return hr;
    ComPtr<IPropertySet> written;
    if (FAILED(hr = WrittenProperties(&written))) return hr;
    BYTE switches = SwitchBits();
    SHORT version = switches ? kSwitchesVersion : kPlainVersion;
    if (FAILED(hr = ZyqStreamWrite(stream, &version, sizeof version))) return hr;
    for (const String* text : {&path_, &nameString_, &browseName_}) {
      if (FAILED(hr = text->Write(stream))) return hr;
    }
    if (FAILED(hr = SaveObject(written.get(), stream, TRUE))) return hr;
    BYTE hasFactory = factoryClass != GUID_NULL ? 1 : 0;
    if (FAILED(hr = ZyqStreamWrite(stream, &hasFactory, 1))) return hr;
    if (hasFactory && FAILED(hr = ZyqStreamWrite(stream, &factoryClass, sizeof factoryClass)))
      return hr;
    LONG type = type_;
    if (FAILED(hr = ZyqStreamWrite(stream, &type, sizeof type))) return hr;
    if (version == kSwitchesVersion) hr = ZyqStreamWrite(stream, &switches, 1);
    return hr;
  });
}

HRESULT WorkspaceName::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  return Guarded([&] {
    SHORT version = 0;
    HRESULT hr = ZyqStreamRead(stream, &version, sizeof version);
    if (FAILED(hr)) return hr;
    if (version > kSwitchesVersion) return E_FAIL;
    for (String* text : {&path_, &nameString_, &browseName_}) {
      if (FAILED(hr = text->Read(stream))) return hr;
    }
    ComPtr<IPropertySet> properties;
    if (FAILED(hr = LoadObject(properties.put(), IID_IPropertySet, stream))) return hr;
    properties_ = std::move(properties);
    BYTE hasFactory = 0;
    if (FAILED(hr = ZyqStreamRead(stream, &hasFactory, 1))) return hr;
    factory_.reset();
    bool factoryMissing = false;
    if (hasFactory) {
      GUID factoryClass = GUID_NULL;
      if (FAILED(hr = ZyqStreamRead(stream, &factoryClass, sizeof factoryClass))) return hr;
      // A class that cannot be created leaves the name without a factory; the identifier stays, so
      // that the name is written again as it was read.
      factoryMissing = FAILED(names::CreateWorkspaceFactory(factoryClass, &factory_));
      ComPtr<IUIDAdmin> admin = QueryAs<IUIDAdmin>(factoryId_.get());
      if (!admin) return E_FAIL;
      if (FAILED(hr = admin->put_GUID(&factoryClass))) return hr;
    }
    LONG type = 0;
    if (FAILED(hr = ZyqStreamRead(stream, &type, sizeof type))) return hr;
    type_ = static_cast<ovixWorkspaceType>(type);
    if (version == kSwitchesVersion) {
      BYTE switches = 0;
      if (FAILED(hr = ZyqStreamRead(stream, &switches, 1))) return hr;
      SetSwitchBits(switches);
    }
    return factoryMissing ? S_FALSE : S_OK;
  });
}

// IDatabaseCompact

HRESULT WorkspaceName::Compact() {
  if (!factory_) return E_UNEXPECTED;
  ComPtr<ILocalDatabaseCompact> compact = QueryAs<ILocalDatabaseCompact>(factory_.get());
  if (!compact) return GDB_E_CANNOT_COMPACT;
  return compact->CompactDatabase(static_cast<IWorkspaceName2*>(this));
}

HRESULT WorkspaceName::CanCompact(VARIANT_BOOL* can) {
  if (!can) return E_POINTER;
  *can = factory_ && QueryAs<ILocalDatabaseCompact>(factory_.get()) ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// IWorkspaceName2

HRESULT WorkspaceName::get_PathName(BSTR* path) { return names::CopyOut(path_, path); }

HRESULT WorkspaceName::put_PathName(BSTR path) {
  HRESULT hr = names::Assign(&path_, path);
  if (FAILED(hr)) return hr;
  // A name reached by path reads its properties from the file again when asked.
  properties_.reset();
  return S_OK;
}

HRESULT WorkspaceName::get_WorkspaceFactoryProgID(BSTR* progId) {
  if (!progId) return E_POINTER;
  *progId = nullptr;
  if (!factory_) return E_FAIL;
  GUID clsid = GUID_NULL;
  HRESULT hr = FactoryClassId(&clsid);
  if (FAILED(hr)) return hr;
  LPOLESTR text = nullptr;
  if (FAILED(hr = ProgIDFromCLSID(clsid, &text))) return hr;
  *progId = SysAllocString(text);
  CoTaskMemFree(text);
  return *progId ? S_OK : E_OUTOFMEMORY;
}

HRESULT WorkspaceName::SetFactoryClass(REFCLSID clsid) {
  factory_.reset();
  HRESULT hr = names::CreateWorkspaceFactory(clsid, &factory_);
  if (FAILED(hr)) return hr;
  return SUCCEEDED(factory_->get_WorkspaceType(&type_)) ? S_OK : E_FAIL;
}

HRESULT WorkspaceName::put_WorkspaceFactoryProgID(BSTR progId) {
  if (!factoryId_) return E_FAIL;
  return Guarded([&] {
    HRESULT hr = factoryId_->put_Value(Variant(schema::TextOf(progId).c_str()));
    if (FAILED(hr)) return hr;
    GUID clsid = GUID_NULL;
    if (FAILED(hr = FactoryClassId(&clsid))) return hr;
    return SetFactoryClass(clsid);
  });
}

HRESULT WorkspaceName::get_BrowseName(BSTR* name) { return names::CopyOut(browseName_, name); }

HRESULT WorkspaceName::put_BrowseName(BSTR name) { return names::Assign(&browseName_, name); }

HRESULT WorkspaceName::get_WorkspaceFactory(IWorkspaceFactory** factory) {
  if (!factory) return E_POINTER;
  *factory = nullptr;
  if (!factory_) return E_FAIL;
  return factory_.CopyTo(factory);
}

HRESULT WorkspaceName::put_ConnectionProperties(IPropertySet* properties) {
  if (!properties) return E_POINTER;
  ComPtr<IPropertySet> copy;
  HRESULT hr = names::CopyPropertySet(properties, &copy);
  if (FAILED(hr)) return hr;
  properties_ = std::move(copy);
  return hr;
}

HRESULT WorkspaceName::get_ConnectionProperties(IPropertySet** properties) {
  if (!properties) return E_POINTER;
  *properties = nullptr;
  return Guarded([&] {
    if (!properties_) {
      if (path_.IsEmpty() || !factory_) return E_FAIL;
      HRESULT hr =
          factory_->ReadConnectionPropertiesFromFile(BString(path_.c_str()), properties_.put());
      if (FAILED(hr)) return hr;
      if (!properties_) return E_FAIL;
    }
    ComPtr<IPropertySet> copy;
    HRESULT hr = names::CopyPropertySet(properties_.get(), &copy);
    if (FAILED(hr)) return hr;
    *properties = copy.detach();
    return S_OK;
  });
}

HRESULT WorkspaceName::get_Type(ovixWorkspaceType* type) {
  if (!type) return E_POINTER;
  *type = type_;
  return S_OK;
}

HRESULT WorkspaceName::get_Category(BSTR* category) {
  if (!category) return E_POINTER;
  *category = nullptr;
  if (!factory_) return E_FAIL;
  return factory_->get_WorkspaceDescription(VARIANT_FALSE, category);
}

HRESULT WorkspaceName::get_ConnectionString(BSTR* text) {
  if (!text) return E_POINTER;
  *text = nullptr;
  ComPtr<IWorkspaceFactoryImpl> impl = QueryAs<IWorkspaceFactoryImpl>(factory_.get());
  if (!impl) return E_FAIL;
  return impl->get_ConnectionString(properties_.get(), text);
}

HRESULT WorkspaceName::put_ConnectionString(BSTR text) {
  if (!text) return E_POINTER;
  ComPtr<IWorkspaceFactoryImpl> impl = QueryAs<IWorkspaceFactoryImpl>(factory_.get());
  if (!impl) return E_FAIL;
  properties_.reset();
  return impl->get_ConnectionProperties(text, properties_.put());
}

// INameChangeVersionImpl

bool WorkspaceName::SameWorkspace(IWorkspaceName* other) {
  auto sameText = [](HRESULT hr, const BString& theirs, const String& ours) {
    return SUCCEEDED(hr) && schema::TextOf(theirs.get()) == ours;
  };
  BString text;
  ComPtr<IName> name = QueryAs<IName>(other);
  if (!name || !sameText(name->get_NameString(&text), text, nameString_)) return false;
  if (!sameText(other->get_PathName(&text), text, path_)) return false;
  if (!sameText(other->get_BrowseName(&text), text, browseName_)) return false;
  ComPtr<IPropertySet> theirs;
  ComPtr<IClone> ours = QueryAs<IClone>(properties_.get());
  if (!ours || FAILED(other->get_ConnectionProperties(theirs.put()))) return false;
  ComPtr<IClone> theirClone = QueryAs<IClone>(theirs.get());
  VARIANT_BOOL equal = VARIANT_FALSE;
  if (!theirClone || FAILED(ours->IsEqual(theirClone.get(), &equal)) || equal != VARIANT_TRUE)
    return false;
  ComPtr<IWorkspaceFactory> theirFactory;
  other->get_WorkspaceFactory(theirFactory.put());
  if (QueryAs<IUnknown>(theirFactory.get()) != QueryAs<IUnknown>(factory_.get())) return false;
  ovixWorkspaceType type = ovixFileSystemWorkspace;
  return SUCCEEDED(other->get_Type(&type)) && type == type_;
}

namespace {

// The workspace name of a version: the full name of its dataset.
ComPtr<IWorkspaceName> VersionWorkspaceName(IVersion* version) {
  ComPtr<IDataset> dataset = QueryAs<IDataset>(version);
  ComPtr<IName> fullName;
  if (!dataset || FAILED(dataset->get_FullName(fullName.put()))) return nullptr;
  return QueryAs<IWorkspaceName>(fullName.get());
}

}  // namespace

HRESULT WorkspaceName::ChangeVersion(IVersion* oldVersion, IVersion* newVersion) {
  if (!oldVersion || !newVersion) return E_POINTER;
  return Guarded([&] {
    ComPtr<IWorkspaceName> oldName = VersionWorkspaceName(oldVersion);
    if (!oldName || !SameWorkspace(oldName.get())) return S_OK;
    ComPtr<IWorkspaceName> newName = VersionWorkspaceName(newVersion);
    ComPtr<IPropertySet> properties;
    if (newName && SUCCEEDED(newName->get_ConnectionProperties(properties.put())) && properties) {
      properties_ = std::move(properties);
    }
    return S_OK;
  });
}

// IXMLSerialize

HRESULT WorkspaceName::Serialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  return Guarded([&] {
    ComPtr<IPropertySet> written;
    HRESULT hr = WrittenProperties(&written);
    if (FAILED(hr)) return hr;
    data->put_TypeName(BString(L"WorkspaceName"));
    data->put_TypeNamespace(c_bstr_xml_ns_ovix);
    if (!nameString_.IsEmpty())
      data->AddString(BString(L"NameString"), BString(nameString_.c_str()));
    if (!path_.IsEmpty()) data->AddString(BString(L"PathName"), BString(path_.c_str()));
    if (!browseName_.IsEmpty())
      data->AddString(BString(L"BrowseName"), BString(browseName_.c_str()));
    BString progId;
    if (FAILED(get_WorkspaceFactoryProgID(&progId))) progId = BString(L"");
    data->AddString(BString(L"WorkspaceFactoryProgID"), progId);
    bool known = type_ >= 0 && type_ < 3;
    data->AddString(BString(L"WorkspaceType"), BString(known ? kWorkspaceTypeTexts[type_] : L""));
    if (written) data->AddObject(BString(L"ConnectionProperties"), written.get());
    // The switches travel with the name, so that a name read back hides what it hid.
    if (hideUser_ || keepSecrets_)
      data->AddBoolean(BString(L"HideUserProperty"), schema::AsVariantBool(hideUser_));
    if (hideVersion_) data->AddBoolean(BString(L"HideVersionProperty"), VARIANT_TRUE);
    if (hideHistorical_) data->AddBoolean(BString(L"HideHistoricalProperties"), VARIANT_TRUE);
    return S_OK;
  });
}

HRESULT WorkspaceName::Deserialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  return Guarded([&] {
    LONG index = -1;
    HRESULT hr = S_OK;
    for (String* text : {&nameString_, &path_, &browseName_}) {
      const wchar_t* element = text == &nameString_ ? L"NameString"
                               : text == &path_     ? L"PathName"
                                                    : L"BrowseName";
      if (data->Find(BString(element), &index) != S_OK) continue;
      BString value;
      if (FAILED(hr = data->GetString(index, &value))) return hr;
      *text = schema::TextOf(value);
    }
    if (data->Find(BString(L"WorkspaceFactoryProgID"), &index) == S_OK) {
      BString progId;
      if (FAILED(hr = data->GetString(index, &progId))) return hr;
      // A ProgID that names no creatable workspace factory leaves the name without one.
      put_WorkspaceFactoryProgID(progId);
    }
    if (data->Find(BString(L"WorkspaceType"), &index) == S_OK) {
      BString text;
      if (FAILED(hr = data->GetString(index, &text))) return hr;
      int32_t found = -1;
      for (int32_t i = 0; i < 3; ++i) {
        if (text.get() && wcscmp(text.get(), kWorkspaceTypeTexts[i]) == 0) found = i;
      }
      if (found < 0) return GDB_E_UNKNOWN_ENUMERATION_TEXT;
      type_ = static_cast<ovixWorkspaceType>(found);
    }
    if (data->Find(BString(L"ConnectionProperties"), &index) == S_OK) {
      ComPtr<IUnknown> object;
      if (FAILED(hr = data->GetObject(index, c_bstr_xml_ns_ovix, BString(L"PropertySet"),
                                      object.put())))
        return hr;
      properties_ = QueryAs<IPropertySet>(object.get());
    }
    using Put = HRESULT (WorkspaceName::*)(VARIANT_BOOL);
    for (auto [element, put] :
         {std::pair<const wchar_t*, Put>{L"HideUserProperty", &WorkspaceName::put_HideUserProperty},
          std::pair<const wchar_t*, Put>{L"HideVersionProperty",
                                         &WorkspaceName::put_HideVersionProperty},
          std::pair<const wchar_t*, Put>{L"HideHistoricalProperties",
                                         &WorkspaceName::put_HideHistoricalProperties}}) {
      if (data->Find(BString(element), &index) != S_OK) continue;
      VARIANT_BOOL value = VARIANT_FALSE;
      if (FAILED(hr = data->GetBoolean(index, &value))) return hr;
      (this->*put)(value);
    }
    return S_OK;
  });
}

}  // namespace recordkit
