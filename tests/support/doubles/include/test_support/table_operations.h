// For table doubles that stand for a table's schema or class side only: every row operation of
// ITable refuses with E_NOTIMPL and clears its out-value, in one line of the double's class.
#pragma once
#include <interfaces/geodatabase/datasets.h>

#define OVIX_TEST_TABLE_OPERATIONS_REFUSED                                                     \
  HRESULT CreateRow(IRow** row) override { return Refuse(row); }                               \
  HRESULT GetRow(LONG, IRow** row) override { return Refuse(row); }                            \
  HRESULT GetRows(VARIANT, VARIANT_BOOL, ICursor** cursor) override { return Refuse(cursor); } \
  HRESULT CreateRowBuffer(IRowBuffer** buffer) override { return Refuse(buffer); }             \
  HRESULT UpdateSearchedRows(IQueryFilter*, IRowBuffer*) override { return E_NOTIMPL; }        \
  HRESULT DeleteSearchedRows(IQueryFilter*) override { return E_NOTIMPL; }                     \
  HRESULT RowCount(IQueryFilter*, LONG* count) override {                                      \
    if (count) *count = 0;                                                                     \
    return E_NOTIMPL;                                                                          \
  }                                                                                            \
  HRESULT Search(IQueryFilter*, VARIANT_BOOL, ICursor** cursor) override {                     \
    return Refuse(cursor);                                                                     \
  }                                                                                            \
  HRESULT Update(IQueryFilter*, VARIANT_BOOL, ICursor** cursor) override {                     \
    return Refuse(cursor);                                                                     \
  }                                                                                            \
  HRESULT Insert(VARIANT_BOOL, ICursor** cursor) override { return Refuse(cursor); }           \
  HRESULT Select(IQueryFilter*, ovixSelectionType, ovixSelectionOption, IWorkspace*,           \
                 ISelectionSet** set) override {                                               \
    return Refuse(set);                                                                        \
  }                                                                                            \
  template <class T>                                                                           \
  static HRESULT Refuse(T** out) {                                                             \
    if (out) *out = nullptr;                                                                   \
    return E_NOTIMPL;                                                                          \
  }

// Dataset upkeep a double does not offer: the category and deleting the dataset.
#define OVIX_TEST_DATASET_UPKEEP_REFUSED          \
  HRESULT get_Category(BSTR* category) override { \
    if (category) *category = nullptr;            \
    return E_NOTIMPL;                             \
  }                                               \
  HRESULT Delete() override { return E_NOTIMPL; }

// A class double whose store keeps no attribute indexes.
#define OVIX_TEST_ADD_INDEX_REFUSED \
  HRESULT AddIndex(IIndex*) override { return E_NOTIMPL; }

// An object-class double that does not walk relationship classes.
#define OVIX_TEST_RELATIONSHIP_CLASSES_REFUSED                                              \
  HRESULT get_RelationshipClasses(ovixRelRole, IEnumRelationshipClass** classes) override { \
    if (classes) *classes = nullptr;                                                        \
    return E_NOTIMPL;                                                                       \
  }

// A feature-class double that stands for the class's identity only: its feature operations refuse.
#define OVIX_TEST_FEATURE_CLASS_OPERATIONS_REFUSED                                                 \
  HRESULT get_ShapeType(ovixGeometryType* type) override { return type ? E_NOTIMPL : E_POINTER; }  \
  HRESULT get_FeatureType(ovixFeatureType* type) override { return type ? E_NOTIMPL : E_POINTER; } \
  HRESULT Search(IQueryFilter*, VARIANT_BOOL, IFeatureCursor** cursor) override {                  \
    if (cursor) *cursor = nullptr;                                                                 \
    return E_NOTIMPL;                                                                              \
  }                                                                                                \
  HRESULT CreateFeature(IFeature** feature) override {                                             \
    if (feature) *feature = nullptr;                                                               \
    return E_NOTIMPL;                                                                              \
  }
