// Sets of 32-bit object IDs and record numbers, their enumerators, and the pools that keep ID
// sets, ID mappings and rows by ID.
#pragma once
#include <ids/geodatabase/id_sets.h>
#include <interfaces/geodatabase/rows.h>
#include <platform/oleauto.h>

// Walks IDs in ascending order; S_FALSE with -1 past the last one until Reset.
OVIX_INTERFACE_TYPE IEnumIDs : IUnknown {
  OVIX_IID(IID_IEnumIDs);
  virtual HRESULT Next(LONG * id) = 0;
  virtual HRESULT Reset() = 0;
};

// A set of object IDs with an iteration position of its own.
OVIX_INTERFACE_TYPE IFIDSet : IUnknown {
  OVIX_IID(IID_IFIDSet);
  virtual HRESULT Add(LONG id) = 0;
  virtual HRESULT Delete(LONG id) = 0;
  virtual HRESULT Find(LONG id, VARIANT_BOOL * found) = 0;
  virtual HRESULT Next(LONG * id) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Count(LONG * count) = 0;
  virtual HRESULT SetEmpty() = 0;
};

OVIX_INTERFACE_TYPE IFIDSet2 : IFIDSet {
  OVIX_IID(IID_IFIDSet2);
  // An enumerator with a position of its own, so that the set's position does not move.
  virtual HRESULT get_IDs(IEnumIDs * *ids) = 0;
};

// Set algebra into a new set; neither input changes.
OVIX_INTERFACE_TYPE IFIDSetOperator : IUnknown {
  OVIX_IID(IID_IFIDSetOperator);
  virtual HRESULT Union(IFIDSet * other, IFIDSet * *result) = 0;
  virtual HRESULT Intersect(IFIDSet * other, IFIDSet * *result) = 0;
  // This set minus the other.
  virtual HRESULT Difference(IFIDSet * other, IFIDSet * *result) = 0;
  virtual HRESULT SymmetricDifference(IFIDSet * other, IFIDSet * *result) = 0;
};

// A dense set of record numbers between a minimum and a maximum.
OVIX_INTERFACE_TYPE IRecordNumberSet : IUnknown {
  OVIX_IID(IID_IRecordNumberSet);
  // Gives the set new, empty bits for minimum to maximum inclusive.
  virtual HRESULT SetBounds(LONG minimum, LONG maximum) = 0;
  virtual HRESULT get_MinimumRecordNumber(LONG * minimum) = 0;
  virtual HRESULT get_MaximumRecordNumber(LONG * maximum) = 0;
  virtual HRESULT Add(LONG number) = 0;
  virtual HRESULT Delete(LONG number) = 0;
  virtual HRESULT AddRange(LONG first, LONG last) = 0;
  virtual HRESULT SetAll() = 0;
  virtual HRESULT ClearAll() = 0;
  // Bit-wise algebra with another record-number set of the same minimum, into a new set.
  virtual HRESULT And(IRecordNumberSet * other, IRecordNumberSet * *result) = 0;
  virtual HRESULT Or(IRecordNumberSet * other, IRecordNumberSet * *result) = 0;
  virtual HRESULT XOr(IRecordNumberSet * other, IRecordNumberSet * *result) = 0;
  virtual HRESULT Difference(IRecordNumberSet * other, IRecordNumberSet * *result) = 0;
  // Every record number between the bounds that this set lacks, as a new set.
  virtual HRESULT Negate(IRecordNumberSet * *result) = 0;
  virtual HRESULT get_IDs(IEnumIDs * *ids) = 0;
};

// What record-number sets ask of each other.
OVIX_INTERFACE_TYPE IRecordNumberSetImpl : IUnknown {
  OVIX_IID(IID_IRecordNumberSetImpl);
  // Raises the maximum; S_FALSE when it is not above the current one.
  virtual HRESULT Extend(LONG maximum) = 0;
  // The bits' own words (owned by the set, valid until it changes) and the four integers that
  // rebuild an independent copy: word count, size in bits, set bits, words in use.
  virtual HRESULT ExportBitSet(LONG * wordCount, LONG * size, LONG * setCount, LONG * usedWords,
                               const ULONG** words) = 0;
};

// Object ID sets keyed by class ID.
OVIX_INTERFACE_TYPE IIndexedFIDSets : IUnknown {
  OVIX_IID(IID_IIndexedFIDSets);
  // E_FAIL for a class ID already present, after its entry has taken the given set.
  virtual HRESULT Add(LONG classId, IFIDSet * set) = 0;
  virtual HRESULT Remove(LONG classId) = 0;
  virtual HRESULT Find(LONG classId, IFIDSet * *set) = 0;
  virtual HRESULT Size(LONG * count) = 0;
  virtual HRESULT ReleaseObjects() = 0;
};

OVIX_INTERFACE_TYPE IEnumFIDSet : IUnknown {
  OVIX_IID(IID_IEnumFIDSet);
  virtual HRESULT Next(LONG * classId, IFIDSet * *set) = 0;
  virtual HRESULT Reset() = 0;
};

// A mapping of one 32-bit ID to another.
OVIX_INTERFACE_TYPE IIndexedIDMapping : IUnknown {
  OVIX_IID(IID_IIndexedIDMapping);
  // E_FAIL for an ID already present, after its entry has taken the given mapped ID.
  virtual HRESULT Add(LONG id, LONG mappedId) = 0;
  virtual HRESULT Remove(LONG id) = 0;
  virtual HRESULT Find(LONG id, LONG * mappedId) = 0;
  virtual HRESULT Size(LONG * count) = 0;
};

OVIX_INTERFACE_TYPE IEnumIDMapping : IUnknown {
  OVIX_IID(IID_IEnumIDMapping);
  virtual HRESULT Next(LONG * id, LONG * mappedId) = 0;
  virtual HRESULT Reset() = 0;
};

OVIX_INTERFACE_TYPE IEnumIndexedObjects : IUnknown {
  OVIX_IID(IID_IEnumIndexedObjects);
  // -1 and null with S_FALSE past the last entry.
  virtual HRESULT Next(LONG * objectId, IRow * *row) = 0;
  virtual HRESULT Reset() = 0;
};

// A pool of open rows keyed by object ID.
OVIX_INTERFACE_TYPE IIndexedObjectSet : IUnknown {
  OVIX_IID(IID_IIndexedObjectSet);
  // E_FAIL for an ID already present, after its entry has taken the given row.
  virtual HRESULT Add(LONG objectId, IRow * row) = 0;
  virtual HRESULT Remove(LONG objectId, IRow * row) = 0;
  virtual HRESULT Find(LONG objectId, IRow * *row) = 0;
  virtual HRESULT Size(LONG * count) = 0;
  // Drops the rows that nobody but this pool holds; `count` is the number dropped.
  virtual HRESULT GarbageCollectObjects(LONG * count) = 0;
  virtual HRESULT ReleaseObjects() = 0;
  // Moves every row of another pool into this one, leaving the other empty.
  virtual HRESULT MergeIn(IIndexedObjectSet * other) = 0;
  virtual HRESULT get_IndexedObjects(IEnumIndexedObjects * *objects) = 0;
};
