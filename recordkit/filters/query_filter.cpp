#include "filters/query_filter.h"

#include <interfaces/xml/xml_serialize_data.h>
#include <platform/guarded.h>
#include <platform/text.h>
#include <zyqcore/create_instance.h>
#include <zyqcore/delimited_list.h>
#include <zyqcore/stream_io.h>
#include <zyqcore/xml_namespace.h>

#include <initializer_list>
#include <iterator>
#include <type_traits>
#include <utility>

#include "fields/schema_support.h"
#include "filters/filter_support.h"
#include "filters/filter_xml_texts.h"

namespace recordkit {

using filters::Query;

namespace {

// The stream version written for each document release, oldest first.
constexpr SHORT cQFSupportedVersions[] = {1, 1, 3, 3, 4};
constexpr SHORT kNewestVersion = 4;
// Creation contexts of the filter definition list: every server kind.
constexpr DWORD kAnyServer = 23;

bool SameText(BSTR a, BSTR b) { return schema::TextOf(a) == schema::TextOf(b); }

// True when two namespaces are the same text ignoring case; a null one matches nothing.
bool SameNamespace(BSTR ns, const wchar_t* other) {
  return ns && other && _wcsicmp(ns, other) == 0;
}

// Compares two filter definition lists element by element (each through its own IClone); lists of
// different lengths differ.
bool SameFilterDefs(IFilterDefs* a, IFilterDefs* b) {
  LONG countA = 0, countB = 0;
  if (a) a->get_Count(&countA);
  if (b) b->get_Count(&countB);
  if (countA != countB) return false;
  for (LONG i = 0; i < countA; ++i) {
    ComPtr<IFilterDef> elementA, elementB;
    a->get_Element(i, elementA.put());
    b->get_Element(i, elementB.put());
    if (elementA.get() == elementB.get()) continue;
    ComPtr<IClone> cloneA = Query<IClone>(elementA.get()), cloneB = Query<IClone>(elementB.get());
    if (!cloneA || !cloneB) return false;
    VARIANT_BOOL same = VARIANT_FALSE;
    if (FAILED(cloneA->IsEqual(cloneB.get(), &same)) || same != VARIANT_TRUE) return false;
  }
  return true;
}

}  // namespace

QueryFilter::QueryFilter(IUnknown* outer) : framework::Unknown(outer) {
  // A failed creation leaves the filter without a list; putref_FilterDefs(null) tries again.
  CreateFilterDefs();
}

QueryFilter::~QueryFilter() = default;

HRESULT QueryFilter::CreateFilterDefs() {
  filterDefs_.reset();
  ComPtr<IUnknown> unknown;
  HRESULT hr =
      ZyqCreateInstance(CLSID_FilterDefs, nullptr, kAnyServer, IID_IUnknown, unknown.put_void());
  if (FAILED(hr)) return hr;
  ComPtr<IFilterDefs> defs;
  hr = unknown->QueryInterface(IID_IFilterDefs, defs.put_void());
  if (FAILED(hr)) {
    framework::ReportFailedQuery(IID_IFilterDefs, hr);
    return hr;
  }
  filterDefs_ = defs;
  return S_OK;
}

HRESULT QueryFilter::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IQueryFilter || riid == IID_IQueryFilter2)
    return AnswerInterface(static_cast<IQueryFilter2*>(this), object);
  if (riid == IID_IQueryFilterFIDSet)
    return AnswerInterface(static_cast<IQueryFilterFIDSet*>(this), object);
  if (riid == IID_IClone) return AnswerInterface(static_cast<IClone*>(this), object);
  if (riid == IID_IPersistStream || riid == IID_IPersist)
    return AnswerInterface(static_cast<IPersistStream*>(this), object);
  if (riid == IID_IQueryFilterDefinition || riid == IID_IQueryFilterDefinition2) {
    return AnswerInterface(static_cast<IQueryFilterDefinition2*>(this), object);
  }
  if (riid == IID_IXMLSerialize) return AnswerInterface(static_cast<IXMLSerialize*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT QueryFilter::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_QueryFilter;
  return S_OK;
}

// The spatial filter reports the same error source.
const wchar_t* QueryFilter::GetProgID() { return L"\"ovix.QueryFilter\""; }

QueryFilter* QueryFilter::NewOfSameClass() { return new QueryFilter(nullptr); }

// ---- IQueryFilter ----

HRESULT QueryFilter::get_SubFields(BSTR* subFields) {
  if (!subFields) return E_POINTER;
  return schema::CopyText(subFields_, subFields);
}

HRESULT QueryFilter::put_SubFields(BSTR subFields) {
  return Guarded([&] {
    subFields_ = SysStringLen(subFields) ? schema::TextOf(subFields) : String(L"*");
    return S_OK;
  });
}

HRESULT QueryFilter::AddField(BSTR name) {
  if (SysStringLen(name) == 0) return S_FALSE;
  return Guarded([&] {
    String field = schema::TextOf(name);
    if (subFields_.IsEmpty()) {
      subFields_ = field;
      return S_OK;
    }
    if (subFields_ == L"*") return S_OK;
    DelimitedList items(subFields_.c_str(), L',', true);
    for (int i = 0; i < items.GetCount(); ++i) {
      if (items[i].CompareNoCase(field.c_str()) == 0) return S_OK;
    }
    subFields_ += L", ";
    subFields_ += field;
    return S_OK;
  });
}

HRESULT QueryFilter::get_WhereClause(BSTR* whereClause) {
  if (!whereClause) return E_POINTER;
  return schema::CopyText(whereClause_, whereClause);
}

HRESULT QueryFilter::put_WhereClause(BSTR whereClause) {
  return Guarded([&] {
    whereClause_ = schema::TextOf(whereClause);
    return S_OK;
  });
}

HRESULT QueryFilter::get_OutputSpatialReference(BSTR, ISpatialReference** reference) {
  if (!reference) return E_POINTER;
  return outputSpatialReference_.CopyTo(reference);
}

HRESULT QueryFilter::putref_OutputSpatialReference(BSTR fieldName, ISpatialReference* reference) {
  if (reference && SysStringLen(fieldName) == 0) return E_INVALIDARG;
  return Guarded([&] {
    outputSpatialReferenceField_ = schema::TextOf(fieldName);
    if (outputSpatialReference_.get() != reference)
      outputSpatialReference_ = ComPtr<ISpatialReference>(reference);
    return S_OK;
  });
}

HRESULT QueryFilter::get_SpatialResolution(DOUBLE* resolution) {
  if (!resolution) return E_POINTER;
  *resolution = spatialResolution_;
  return S_OK;
}

HRESULT QueryFilter::put_SpatialResolution(DOUBLE resolution) {
  spatialResolution_ = resolution;
  return S_OK;
}

// ---- IQueryFilterFIDSet ----

HRESULT QueryFilter::get_FIDSet(IFIDSet** set) {
  if (!set) return E_POINTER;
  return fidSet_.CopyTo(set);
}

HRESULT QueryFilter::putref_FIDSet(IFIDSet* set) {
  if (fidSet_.get() != set) fidSet_ = ComPtr<IFIDSet>(set);
  return S_OK;
}

// ---- IQueryFilterDefinition2 ----

HRESULT QueryFilter::get_PostfixClause(BSTR* clause) {
  if (!clause) return E_POINTER;
  *clause = postfixClause_.copy();
  return (*clause || !postfixClause_.get()) ? S_OK : E_OUTOFMEMORY;
}

HRESULT QueryFilter::put_PostfixClause(BSTR clause) {
  postfixClause_ = BString::Adopt(clause ? BString::Duplicate(clause) : nullptr);
  if (clause && !postfixClause_.get()) return E_OUTOFMEMORY;
  return S_OK;
}

HRESULT QueryFilter::get_PrefixClause(BSTR* clause) {
  if (!clause) return E_POINTER;
  *clause = prefixClause_.copy();
  return (*clause || !prefixClause_.get()) ? S_OK : E_OUTOFMEMORY;
}

HRESULT QueryFilter::put_PrefixClause(BSTR clause) {
  prefixClause_ = BString::Adopt(clause ? BString::Duplicate(clause) : nullptr);
  if (clause && !prefixClause_.get()) return E_OUTOFMEMORY;
  return S_OK;
}

HRESULT QueryFilter::get_FilterDefs(IFilterDefs** defs) {
  if (!defs) return E_POINTER;
  return filterDefs_.CopyTo(defs);
}

HRESULT QueryFilter::putref_FilterDefs(IFilterDefs* defs) {
  if (!defs) return CreateFilterDefs();
  if (filterDefs_.get() != defs) filterDefs_ = ComPtr<IFilterDefs>(defs);
  return S_OK;
}

// ---- copies and comparisons ----

HRESULT QueryFilter::CopyFilter(IQueryFilter* target) {
  if (!target) return E_POINTER;
  return Guarded([&] {
    if (!subFields_.IsEmpty()) target->put_SubFields(BString(subFields_));
    if (!whereClause_.IsEmpty()) target->put_WhereClause(BString(whereClause_));
    if (outputSpatialReference_) {
      ComPtr<ISpatialReference> copy;
      if (ComPtr<IClone> clone = Query<IClone>(outputSpatialReference_.get())) {
        ComPtr<IClone> made;
        if (SUCCEEDED(clone->Clone(made.put()))) copy = Query<ISpatialReference>(made.get());
      }
      // A reference that cannot be copied is shared: the copy must not lose it.
      if (!copy) copy = outputSpatialReference_;
      target->putref_OutputSpatialReference(BString(outputSpatialReferenceField_), copy.get());
    }
    if (ComPtr<IQueryFilter2> target2 = Query<IQueryFilter2>(target))
      target2->put_SpatialResolution(spatialResolution_);

    ComPtr<IFIDSet> set;
    if (ComPtr<IClone> clone = Query<IClone>(fidSet_.get())) {
      ComPtr<IClone> made;
      if (SUCCEEDED(clone->Clone(made.put()))) set = Query<IFIDSet>(made.get());
    }
    if (ComPtr<IQueryFilterFIDSet> targetSet = Query<IQueryFilterFIDSet>(target))
      targetSet->putref_FIDSet(set.get());

    ComPtr<IQueryFilterDefinition2> definition = Query<IQueryFilterDefinition2>(target);
    if (definition) {
      definition->put_PrefixClause(prefixClause_.get());
      definition->put_PostfixClause(postfixClause_.get());
    }

    ComPtr<IUnknown> unknown;
    HRESULT hr =
        ZyqCreateInstance(CLSID_FilterDefs, nullptr, kAnyServer, IID_IUnknown, unknown.put_void());
    if (FAILED(hr)) return hr;
    ComPtr<IFilterDefs> defs;
    if (FAILED(hr = unknown->QueryInterface(IID_IFilterDefs, defs.put_void()))) return hr;
    LONG count = 0;
    if (filterDefs_) filterDefs_->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
      ComPtr<IFilterDef> element;
      if (FAILED(hr = filterDefs_->get_Element(i, element.put()))) return hr;
      ComPtr<IClone> clone = Query<IClone>(element.get());
      if (!clone) return E_FAIL;
      ComPtr<IClone> made;
      if (FAILED(hr = clone->Clone(made.put()))) return hr;
      ComPtr<IFilterDef> copy = Query<IFilterDef>(made.get());
      if (!copy) return E_FAIL;
      if (FAILED(hr = defs->Add(copy.get()))) return hr;
    }
    if (!definition) return E_FAIL;
    return definition->putref_FilterDefs(defs.get());
  });
}

HRESULT QueryFilter::IsEqualFilter(IQueryFilter* other, VARIANT_BOOL* equal) {
  if (!equal) return E_POINTER;
  *equal = VARIANT_FALSE;
  if (!other) return S_FALSE;
  return Guarded([&] {
    BString text;
    if (FAILED(other->get_SubFields(&text)) || !(schema::TextOf(text) == subFields_))
      return S_FALSE;
    if (FAILED(other->get_WhereClause(&text)) || !(schema::TextOf(text) == whereClause_))
      return S_FALSE;

    ComPtr<IQueryFilter2> other2 = Query<IQueryFilter2>(other);
    double resolution = 0;
    if (!other2 || FAILED(other2->get_SpatialResolution(&resolution)) ||
        resolution != spatialResolution_) {
      return S_FALSE;
    }

    // Filters restricted to other object IDs select other rows; so does a filter with a set beside
    // one without.
    ComPtr<IQueryFilterFIDSet> otherSets = Query<IQueryFilterFIDSet>(other);
    if (!otherSets) return S_FALSE;
    ComPtr<IFIDSet> otherSet;
    otherSets->get_FIDSet(otherSet.put());
    if (static_cast<bool>(otherSet) != static_cast<bool>(fidSet_)) return S_FALSE;
    if (fidSet_) {
      ComPtr<IClone> clone = Query<IClone>(otherSet.get());
      VARIANT_BOOL same = VARIANT_FALSE;
      if (!clone || FAILED(clone->IsEqual(Query<IClone>(fidSet_.get()).get(), &same)) ||
          same != VARIANT_TRUE) {
        return S_FALSE;
      }
    }

    // The clauses around the query and the further conditions change the rows selected too.
    ComPtr<IQueryFilterDefinition2> definition = Query<IQueryFilterDefinition2>(other);
    if (!definition) return S_FALSE;
    if (FAILED(definition->get_PrefixClause(&text)) || !SameText(text, prefixClause_))
      return S_FALSE;
    if (FAILED(definition->get_PostfixClause(&text)) || !SameText(text, postfixClause_))
      return S_FALSE;
    ComPtr<IFilterDefs> otherDefs;
    definition->get_FilterDefs(otherDefs.put());
    if (!SameFilterDefs(filterDefs_.get(), otherDefs.get())) return S_FALSE;

    ComPtr<ISpatialReference> mine, theirs;
    BString field(outputSpatialReferenceField_);
    get_OutputSpatialReference(field, mine.put());
    other->get_OutputSpatialReference(field, theirs.put());
    if (!mine && !theirs) {
      *equal = VARIANT_TRUE;
      return S_OK;
    }
    if (!mine || !theirs) return S_FALSE;
    ComPtr<IClone> clone = Query<IClone>(mine.get());
    if (!clone) {
      *equal = schema::AsVariantBool(mine.get() == theirs.get());
      return *equal ? S_OK : S_FALSE;
    }
    return clone->IsEqual(Query<IClone>(theirs.get()).get(), equal);
  });
}

HRESULT QueryFilter::Clone(IClone** clone) {
  if (!clone) return E_POINTER;
  *clone = nullptr;
  // Running out of memory for the copy answers E_FAIL, as any other failure to make it.
  return Guarded(
      [&] {
        QueryFilter* copy = NewOfSameClass();
        HRESULT hr = CopyFilter(static_cast<IQueryFilter2*>(copy));
        if (FAILED(hr)) {
          copy->InternalRelease();
          return hr;
        }
        *clone = static_cast<IClone*>(copy);
        return S_OK;
      },
      OnException<HRESULT>{E_FAIL});
}

HRESULT QueryFilter::Assign(IClone* source) {
  if (!source) return E_INVALIDARG;
  CLSID mine{};
  GetCLSID(&mine);
  if (!schema::HasClassId(source, mine)) return E_FAIL;
  // The source is of this very class, so it is one of ours and runs its own copy.
  ComPtr<IClone> clone = Query<IClone>(source);
  QueryFilter* implementation = dynamic_cast<QueryFilter*>(clone.get());
  if (!implementation) return E_FAIL;
  return implementation->CopyFilter(static_cast<IQueryFilter2*>(this));
}

HRESULT QueryFilter::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  if (!equal) return E_POINTER;
  *equal = VARIANT_FALSE;
  CLSID mine{};
  GetCLSID(&mine);
  if (!other || !schema::HasClassId(other, mine)) return S_FALSE;
  ComPtr<IQueryFilter> filter = Query<IQueryFilter>(other);
  if (!filter) return S_FALSE;
  return IsEqualFilter(filter.get(), equal);
}

HRESULT QueryFilter::IsIdentical(IClone* other, VARIANT_BOOL* identical) {
  return schema::AnswerIdentical(this, other, identical);
}

// ---- IPersistStream ----

HRESULT QueryFilter::GetClassID(CLSID* clsid) { return GetCLSID(clsid); }

// The filter keeps no record of changes: it always counts as changed.
HRESULT QueryFilter::IsDirty() { return S_OK; }

HRESULT QueryFilter::GetSizeMax(ULARGE_INTEGER*) { return S_OK; }

bool QueryFilter::StorableAt(IUnknown* object, ovixTarvolaVersion release) {
  ComPtr<IDocumentVersionSupport> support = Query<IDocumentVersionSupport>(object);
  VARIANT_BOOL supported = VARIANT_TRUE;
  return !support || FAILED(support->IsSupportedAtVersion(release, &supported)) ||
         supported == VARIANT_TRUE;
}

bool QueryFilter::PartsStorableAt(ovixTarvolaVersion release) {
  return StorableAt(outputSpatialReference_.get(), release) && StorableAt(fidSet_.get(), release) &&
         (release < ovixTarvolaVersion2 || StorableAt(filterDefs_.get(), release));
}

HRESULT QueryFilter::Save(IStream* stream, BOOL) {
  if (!stream) return E_POINTER;
  ovixTarvolaVersion release = ZyqStreamGetDocumentVersion(stream);
  SHORT version =
      ZyqStreamGetSaveVersion(release, std::size(cQFSupportedVersions), cQFSupportedVersions);
  if (version == -1) return S_OK;
  // A part that the release cannot hold fails the save before anything is written, rather than
  // leaving a stream that reports success and then cannot be loaded.
  if (!PartsStorableAt(release)) return E_FAIL;
  HRESULT hr = ZyqStreamWrite(stream, &version, sizeof version);
  if (SUCCEEDED(hr)) hr = subFields_.Write(stream);
  if (SUCCEEDED(hr)) hr = whereClause_.Write(stream);
  if (SUCCEEDED(hr)) hr = outputSpatialReferenceField_.Write(stream);
  if (SUCCEEDED(hr)) hr = SaveObject(outputSpatialReference_.get(), stream, TRUE);
  if (SUCCEEDED(hr)) hr = ZyqStreamWrite(stream, &spatialResolution_, sizeof spatialResolution_);
  if (SUCCEEDED(hr)) hr = SaveObject(fidSet_.get(), stream, TRUE);
  if (FAILED(hr) || release < ovixTarvolaVersion2) return hr;
  hr = WriteString(stream, postfixClause_.get());
  if (SUCCEEDED(hr)) hr = SaveObject(filterDefs_.get(), stream, TRUE);
  if (FAILED(hr) || release < ovixTarvolaVersion4) return hr;
  return WriteString(stream, prefixClause_.get());
}

HRESULT QueryFilter::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  SHORT version = 0;
  HRESULT hr = ZyqStreamRead(stream, &version, sizeof version);
  if (FAILED(hr)) return hr;
  // No release ever wrote a version below 1.
  if (version < 1 || version > kNewestVersion) return E_FAIL;
  return Guarded([&] {
    subFields_ = L"";
    whereClause_ = L"";
    outputSpatialReferenceField_ = L"";
    outputSpatialReference_.reset();
    spatialResolution_ = 0.0;
    if (FAILED(hr = subFields_.Read(stream)) || FAILED(hr = whereClause_.Read(stream)) ||
        FAILED(hr = outputSpatialReferenceField_.Read(stream))) {
      return hr;
    }
    if (FAILED(hr = LoadObject(outputSpatialReference_.put(), IID_ISpatialReference, stream)))
      return hr;
    if (FAILED(hr = ZyqStreamRead(stream, &spatialResolution_, sizeof spatialResolution_)))
      return hr;
    fidSet_.reset();
    if (FAILED(hr = LoadObject(fidSet_.put(), IID_IFIDSet, stream))) return hr;
    if (version == 1) return S_OK;

    postfixClause_ = BString();
    if (FAILED(hr = ReadString(stream, &postfixClause_))) return hr;

    if (version == 2) {
      if (!filterDefs_ && FAILED(hr = CreateFilterDefs())) return hr;
      filterDefs_->RemoveAll();
      LONG count = 0;
      if (FAILED(hr = ZyqStreamRead(stream, &count, sizeof count))) return hr;
      // Each embedded object takes at least its class identifier and length.
      if (count > 0 &&
          FAILED(hr = schema::CheckStreamCount(stream, count, sizeof(GUID) + sizeof(ULONG))))
        return hr;
      for (LONG i = 0; i < count; ++i) {
        ComPtr<IFilterDef> element;
        if (FAILED(hr = LoadObject(element.put(), IID_IFilterDef, stream))) return hr;
        if (element && FAILED(hr = filterDefs_->Add(element.get()))) return hr;
      }
      return S_OK;
    }

    filterDefs_.reset();
    if (FAILED(hr = LoadObject(filterDefs_.put(), IID_IFilterDefs, stream))) return hr;
    if (version == 3) return S_OK;

    prefixClause_ = BString();
    return ReadString(stream, &prefixClause_);
  });
}

// ---- IXMLSerialize ----

HRESULT QueryFilter::Serialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  return Guarded([&] {
    BString ns;
    XmlNamespaceUtil::GetDocumentNamespace(data, &ns);
    data->put_TypeName(filter_xml::Name(L"QueryFilter"));
    data->put_TypeNamespace(ns);
    return SerializeMembers(data, ns);
  });
}

HRESULT QueryFilter::SerializeMembers(IXMLSerializeData* data, BSTR ns) {
  if (!data || !ns) return E_POINTER;
  using filter_xml::Name;
  return Guarded([&] {
    data->AddString(Name(L"SubFields"), BString(subFields_));
    data->AddString(Name(L"WhereClause"), BString(whereClause_));
    data->AddString(Name(L"SpatialReferenceFieldName"), BString(outputSpatialReferenceField_));
    data->AddObject(Name(L"OutputSpatialReference"),
                    Query<IUnknown>(outputSpatialReference_.get()).get());
    data->AddDouble(Name(L"Resolution"), spatialResolution_);
    data->AddObject(Name(L"FIDSet"), Query<IUnknown>(fidSet_.get()).get());
    if (SameNamespace(ns, c_xml_ns_ovix_90)) return S_OK;
    data->AddString(Name(L"PostfixClause"), postfixClause_.get());
    data->AddObject(Name(L"FilterDefs"), Query<IUnknown>(filterDefs_.get()).get());
    if (SameNamespace(ns, c_xml_ns_ovix_92) || SameNamespace(ns, c_xml_ns_ovix_93)) return S_OK;
    data->AddString(Name(L"PrefixClause"), prefixClause_.get());
    return S_OK;
  });
}

HRESULT QueryFilter::Deserialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  using filter_xml::Name;
  return Guarded([&] {
    LONG index = -1;
    auto found = [&](const wchar_t* element) { return data->Find(Name(element), &index) == S_OK; };
    HRESULT hr = S_OK;
    for (auto [element, member] :
         {std::pair{L"SubFields", &subFields_}, std::pair{L"WhereClause", &whereClause_},
          std::pair{L"SpatialReferenceFieldName", &outputSpatialReferenceField_}}) {
      if (!found(element)) continue;
      BString text;
      if (FAILED(hr = data->GetString(index, &text))) return hr;
      *member = schema::TextOf(text);
    }
    // Reads an object element; the member takes the interface it asks for, or stays empty.
    auto readObject = [&](const wchar_t* element, const wchar_t* type, auto& member) -> HRESULT {
      if (!found(element)) return S_OK;
      ComPtr<IUnknown> object;
      HRESULT result = data->GetObject(index, c_bstr_xml_ns_ovix, Name(type), object.put());
      if (FAILED(result)) return result;
      member.reset();
      if (object)
        object->QueryInterface(IidOf<std::remove_pointer_t<decltype(member.get())>>(),
                               member.put_void());
      return S_OK;
    };
    if (FAILED(hr = readObject(L"OutputSpatialReference", L"SpatialReference",
                               outputSpatialReference_)))
      return hr;
    if (found(L"Resolution")) {
      double resolution = 0;
      if (FAILED(hr = data->GetDouble(index, &resolution))) return hr;
      spatialResolution_ = resolution;
    }
    if (FAILED(hr = readObject(L"FIDSet", L"FIDSet", fidSet_))) return hr;
    if (found(L"PostfixClause")) {
      postfixClause_ = BString();
      if (FAILED(hr = data->GetString(index, &postfixClause_))) return hr;
    }
    if (FAILED(hr = readObject(L"FilterDefs", L"ArrayOfFilterDef", filterDefs_))) return hr;
    if (found(L"PrefixClause")) {
      prefixClause_ = BString();
      if (FAILED(hr = data->GetString(index, &prefixClause_))) return hr;
    }
    return S_OK;
  });
}

}  // namespace recordkit
