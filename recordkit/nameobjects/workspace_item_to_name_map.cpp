#include "nameobjects/workspace_item_to_name_map.h"

#include <zyqcore/hash_proc.h>

#include <new>

#include <platform/guarded.h>

#include <framework/enum_bstr.h>

#include "fields/schema_support.h"

namespace recordkit {

namespace {

constexpr USHORT kAlreadyMappedMessage = 1204;

bool Empty(BSTR text) { return SysStringLen(text) == 0; }

// The lower-cased text under which a key or a name is filed, and its hash.
String Folded(BSTR text, ULONG* hash) {
  String folded = schema::TextOf(text);
  folded.MakeLower();
  *hash = HashProc(folded.c_str());
  return folded;
}

BString CopyOf(BSTR text) {
  BString copy = BString::Adopt(BString::Duplicate(text));
  if (text && !copy.get()) throw std::bad_alloc();
  return copy;
}

}  // namespace

HRESULT WorkspaceItemToNameMap::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IWorkspaceItemToNameMap || riid == IID_IWorkspaceItemToNameMap2 ||
      riid == IID_IWorkspaceItemToNameMap3) {
    return AnswerInterface(static_cast<IWorkspaceItemToNameMap3*>(this), object);
  }
  if (riid == IID_IWorkspaceItemIDToNameMap) {
    return AnswerInterface(static_cast<IWorkspaceItemIDToNameMap*>(this), object);
  }
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT WorkspaceItemToNameMap::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_WorkspaceItemToNameMap;
  return S_OK;
}

HRESULT WorkspaceItemToNameMap::SetName(BSTR key, BSTR name) {
  if (Empty(key) || Empty(name)) return E_INVALIDARG;
  return Guarded([&] {
    ULONG keyHash = 0, nameHash = 0;
    String foldedKey = Folded(key, &keyHash);
    String foldedName = Folded(name, &nameHash);
    // Both directions are checked first, so that a refused pair leaves no half behind.
    if (keys_.Find(foldedKey, keyHash) || names_.Find(foldedName, nameHash)) {
      return Error(E_INVALIDARG, kAlreadyMappedMessage, 0, IID_IWorkspaceItemToNameMap);
    }
    keys_.Insert({foldedKey, CopyOf(name), keyHash});
    names_.Insert({foldedName, CopyOf(key), nameHash});
    return S_OK;
  });
}

HRESULT WorkspaceItemToNameMap::Lookup(const TextTable& table, BSTR text, BSTR* value) {
  if (Empty(text)) return E_INVALIDARG;
  if (!value) return E_POINTER;
  *value = nullptr;
  return Guarded([&] {
    ULONG hash = 0;
    String folded = Folded(text, &hash);
    const TextTable::Entry* found = table.Find(folded, hash);
    if (!found) return S_FALSE;
    *value = found->value.copy();
    return *value || !found->value.get() ? S_OK : E_OUTOFMEMORY;
  });
}

HRESULT WorkspaceItemToNameMap::GetName(BSTR key, BSTR* name) { return Lookup(keys_, key, name); }

HRESULT WorkspaceItemToNameMap::GetKey(BSTR name, BSTR* key) { return Lookup(names_, name, key); }

HRESULT WorkspaceItemToNameMap::Listing(const TextTable& table, bool keys, IEnumBSTR** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return Guarded([&] {
    ComPtr<IUnknown> holder;
    auto* listing = new framework::EnumBSTR();
    holder = ComPtr<IUnknown>::Adopt(listing->NonDelegatingUnknown());
    HRESULT hr = S_OK;
    table.ForEach([&](const TextTable::Entry& entry) {
      if (SUCCEEDED(hr))
        hr = keys ? listing->Add(BString(entry.key).get()) : listing->Add(entry.value.get());
    });
    if (FAILED(hr)) return hr;
    return holder->QueryInterface(IID_IEnumBSTR, reinterpret_cast<void**>(out));
  });
}

HRESULT WorkspaceItemToNameMap::GetKeys(IEnumBSTR** keys) { return Listing(keys_, true, keys); }

HRESULT WorkspaceItemToNameMap::GetNames(IEnumBSTR** names) {
  return Listing(names_, false, names);
}

HRESULT WorkspaceItemToNameMap::GetWorkspaceItemInfo(BSTR key, IWorkspaceItemInfo** info) {
  if (Empty(key)) return E_INVALIDARG;
  if (!info) return E_POINTER;
  *info = nullptr;
  return Guarded([&] {
    ULONG hash = 0;
    String folded = Folded(key, &hash);
    const auto* found = infos_.Find(folded, hash);
    return found ? found->value.CopyTo(info) : S_FALSE;
  });
}

HRESULT WorkspaceItemToNameMap::SetWorkspaceItemInfo(BSTR key, IWorkspaceItemInfo* info) {
  if (Empty(key)) return E_INVALIDARG;
  if (!info) return E_POINTER;
  return Guarded([&] {
    ULONG hash = 0;
    String folded = Folded(key, &hash);
    if (infos_.Find(folded, hash)) return S_FALSE;
    infos_.Insert({folded, ComPtr<IWorkspaceItemInfo>(info), hash});
    return S_OK;
  });
}

HRESULT WorkspaceItemToNameMap::SetNameByID(LONG id, BSTR name) {
  if (id < 0 || Empty(name)) return E_INVALIDARG;
  ULONG hash = static_cast<ULONG>(id);
  if (ids_.Find(id, hash))
    return Error(E_INVALIDARG, kAlreadyMappedMessage, 0, IID_IWorkspaceItemIDToNameMap);
  return Guarded([&] {
    ids_.Insert({id, CopyOf(name), hash});
    return S_OK;
  });
}

HRESULT WorkspaceItemToNameMap::GetNameByID(LONG id, BSTR* name) {
  if (id < 0) return E_INVALIDARG;
  if (!name) return E_POINTER;
  *name = nullptr;
  const auto* found = ids_.Find(id, static_cast<ULONG>(id));
  if (!found) return S_FALSE;
  *name = found->value.copy();
  return *name ? S_OK : E_OUTOFMEMORY;
}

}  // namespace recordkit
