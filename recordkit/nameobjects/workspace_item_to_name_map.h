// WorkspaceItemToNameMap: maps item keys to display names and back, item keys to item infos, and
// item IDs to names. Texts are looked up without regard to letter case and come back as they were
// given. Each map is a table of 17 buckets, each bucket kept in ascending order of hash, which
// fixes the order in which keys and names are listed.
#pragma once
#include <interfaces/geodatabase/workspace_items.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>
#include <zyqcore/string.h>

#include <array>
#include <vector>

#include <framework/unknown.h>

namespace recordkit {

namespace names {

template <class Key, class Value>
class BucketTable {
 public:
  struct Entry {
    Key key;
    Value value;
    ULONG hash;
  };

  const Entry* Find(const Key& key, ULONG hash) const {
    for (const Entry& entry : buckets_[hash % kBuckets]) {
      if (entry.hash == hash && entry.key == key) return &entry;
    }
    return nullptr;
  }
  // After the entries of the bucket whose hash is not above the new one's.
  void Insert(Entry entry) {
    std::vector<Entry>& bucket = buckets_[entry.hash % kBuckets];
    auto at = bucket.begin();
    while (at != bucket.end() && at->hash <= entry.hash) ++at;
    bucket.insert(at, std::move(entry));
  }
  template <class Visit>
  void ForEach(Visit visit) const {
    for (const std::vector<Entry>& bucket : buckets_) {
      for (const Entry& entry : bucket) visit(entry);
    }
  }

 private:
  static constexpr ULONG kBuckets = 17;
  std::array<std::vector<Entry>, kBuckets> buckets_;
};

}  // namespace names

class WorkspaceItemToNameMap final : public framework::Unknown,
                                     public IWorkspaceItemToNameMap3,
                                     public IWorkspaceItemIDToNameMap {
 public:
  explicit WorkspaceItemToNameMap(IUnknown* outer) : framework::Unknown(outer) {}

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"WorkspaceItemToNameMap"; }
  const wchar_t* GetProgID() override { return L"strataForm.WorkspaceItemToNameMap"; }
  const wchar_t* GetHelpFile() override { return L""; }
  HRESULT GetCLSID(CLSID* clsid) override;

  // A key or a name already in the map is refused with E_INVALIDARG (and error information), the
  // map unchanged.
  HRESULT SetName(BSTR key, BSTR name) override;
  HRESULT GetName(BSTR key, BSTR* name) override;
  HRESULT GetKey(BSTR name, BSTR* key) override;
  // The keys as stored (lower case), and for every name the key paired with it as given.
  HRESULT GetKeys(IEnumBSTR** keys) override;
  HRESULT GetNames(IEnumBSTR** names) override;
  HRESULT GetWorkspaceItemInfo(BSTR key, IWorkspaceItemInfo** info) override;
  HRESULT SetWorkspaceItemInfo(BSTR key, IWorkspaceItemInfo* info) override;

  HRESULT SetNameByID(LONG id, BSTR name) override;
  HRESULT GetNameByID(LONG id, BSTR* name) override;

 private:
  using TextTable = names::BucketTable<String, BString>;
  static HRESULT Lookup(const TextTable& table, BSTR text, BSTR* value);
  static HRESULT Listing(const TextTable& table, bool keys, IEnumBSTR** out);

  TextTable keys_;   // lower-cased key -> name
  TextTable names_;  // lower-cased name -> key as given
  names::BucketTable<String, ComPtr<IWorkspaceItemInfo>> infos_;
  names::BucketTable<LONG, BString> ids_;
};

}  // namespace recordkit
