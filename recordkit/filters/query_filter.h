// QueryFilter: the attribute query that searches, selections, updates and row counts take. It holds
// the sub-field list, the where clause, an output spatial reference, a resolution, an ID set, the
// prefix and postfix clauses and the filter definition list, copies itself and compares itself.
// SpatialFilter derives from it.
#pragma once
#include <interfaces/geodatabase/query_filters.h>
#include <interfaces/geodatabase/version_support.h>
#include <interfaces/system/clone.h>
#include <interfaces/xml/xml_serialize.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>
#include <platform/stream.h>
#include <zyqcore/string.h>

#include <framework/unknown.h>

namespace recordkit {

class QueryFilter : public framework::Unknown,
                    public IQueryFilter2,
                    public IQueryFilterFIDSet,
                    public IClone,
                    public IPersistStream,
                    public IXMLSerialize,
                    public IQueryFilterDefinition2 {
 public:
  explicit QueryFilter(IUnknown* outer);
  ~QueryFilter() override;

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"QueryFilter"; }
  HRESULT GetCLSID(CLSID* clsid) override;
  const wchar_t* GetProgID() override;

  // IQueryFilter, IQueryFilter2
  HRESULT get_SubFields(BSTR* subFields) override;
  HRESULT put_SubFields(BSTR subFields) override;
  HRESULT AddField(BSTR name) override;
  HRESULT get_WhereClause(BSTR* whereClause) override;
  HRESULT put_WhereClause(BSTR whereClause) override;
  HRESULT get_OutputSpatialReference(BSTR fieldName, ISpatialReference** reference) override;
  HRESULT putref_OutputSpatialReference(BSTR fieldName, ISpatialReference* reference) override;
  HRESULT get_SpatialResolution(DOUBLE* resolution) override;
  HRESULT put_SpatialResolution(DOUBLE resolution) override;

  // IQueryFilterFIDSet
  HRESULT get_FIDSet(IFIDSet** set) override;
  HRESULT putref_FIDSet(IFIDSet* set) override;

  // IQueryFilterDefinition, IQueryFilterDefinition2
  HRESULT get_PostfixClause(BSTR* clause) override;
  HRESULT put_PostfixClause(BSTR clause) override;
  HRESULT get_PrefixClause(BSTR* clause) override;
  HRESULT put_PrefixClause(BSTR clause) override;
  HRESULT get_FilterDefs(IFilterDefs** defs) override;
  HRESULT putref_FilterDefs(IFilterDefs* defs) override;

  // IClone
  HRESULT Clone(IClone** clone) override;
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override;

  // IPersistStream
  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT IsDirty() override;
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

  // IXMLSerialize
  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;

  // Copies this filter's parts into another filter through its interfaces.
  virtual HRESULT CopyFilter(IQueryFilter* target);
  // Compares this filter's parts with another filter's.
  virtual HRESULT IsEqualFilter(IQueryFilter* other, VARIANT_BOOL* equal);

  // Adds the query filter elements that the namespace's release knows to an XML element.
  HRESULT SerializeMembers(IXMLSerializeData* data, BSTR ns);

 protected:
  // A new, empty object of the most derived class, for Clone.
  virtual QueryFilter* NewOfSameClass();
  // False when an embedded object states that documents of that release cannot hold it (an ID set
  // has no form in a release 0 document): written, it would be an object that no reader can load.
  static bool StorableAt(IUnknown* object, ovixTarvolaVersion release);
  // Whether every embedded part this filter writes for that release can be held by it.
  bool PartsStorableAt(ovixTarvolaVersion release);

 private:
  HRESULT CreateFilterDefs();

  String subFields_{L"*"};
  String whereClause_{L""};
  String outputSpatialReferenceField_{L""};
  ComPtr<ISpatialReference> outputSpatialReference_;
  double spatialResolution_ = 0.0;
  ComPtr<IFIDSet> fidSet_;
  BString prefixClause_;
  BString postfixClause_;
  ComPtr<IFilterDefs> filterDefs_;
};

}  // namespace recordkit
