// The persistent collections of recordkit's value objects: ordered lists of one element kind.
// Positions are zero-based; Insert at -1 or at the count appends. Each collection holds one
// reference on each member.
#pragma once
#include <ids/geodatabase/collections.h>
#include <interfaces/geodatabase/attachments.h>
#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/filters.h>
#include <interfaces/geodatabase/records.h>
#include <interfaces/geodatabase/workspace.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE IFieldArray : IUnknown {
  OVIX_IID(IID_IFieldArray);
  virtual HRESULT get_Count(LONG * count) = 0;
  virtual HRESULT get_Element(LONG index, IField * *element) = 0;
  virtual HRESULT Remove(LONG index) = 0;
  virtual HRESULT RemoveAll() = 0;
  virtual HRESULT Add(IField * element) = 0;
  virtual HRESULT Insert(LONG index, IField * element) = 0;
};

OVIX_INTERFACE_TYPE IRecordArray : IUnknown {
  OVIX_IID(IID_IRecordArray);
  virtual HRESULT get_Count(LONG * count) = 0;
  virtual HRESULT get_Element(LONG index, IRecord * *element) = 0;
  virtual HRESULT Remove(LONG index) = 0;
  virtual HRESULT RemoveAll() = 0;
  virtual HRESULT Add(IRecord * element) = 0;
  virtual HRESULT Insert(LONG index, IRecord * element) = 0;
};

OVIX_INTERFACE_TYPE IFilterDefs : IUnknown {
  OVIX_IID(IID_IFilterDefs);
  virtual HRESULT get_Count(LONG * count) = 0;
  virtual HRESULT get_Element(LONG index, IFilterDef * *element) = 0;
  virtual HRESULT Remove(LONG index) = 0;
  virtual HRESULT RemoveAll() = 0;
  virtual HRESULT Add(IFilterDef * element) = 0;
  virtual HRESULT Insert(LONG index, IFilterDef * element) = 0;
};

OVIX_INTERFACE_TYPE IWorkspaceFieldInfos : IUnknown {
  OVIX_IID(IID_IWorkspaceFieldInfos);
  virtual HRESULT get_Count(LONG * count) = 0;
  virtual HRESULT get_Element(LONG index, IWorkspaceFieldInfo * *element) = 0;
  virtual HRESULT Remove(LONG index) = 0;
  virtual HRESULT RemoveAll() = 0;
  virtual HRESULT Add(IWorkspaceFieldInfo * element) = 0;
  virtual HRESULT Insert(LONG index, IWorkspaceFieldInfo * element) = 0;
};

OVIX_INTERFACE_TYPE IAttachmentInfoArray : IUnknown {
  OVIX_IID(IID_IAttachmentInfoArray);
  virtual HRESULT get_Count(LONG * count) = 0;
  virtual HRESULT get_Element(LONG index, IAttachmentInfo * *element) = 0;
  virtual HRESULT Remove(LONG index) = 0;
  virtual HRESULT RemoveAll() = 0;
  virtual HRESULT Add(IAttachmentInfo * element) = 0;
  virtual HRESULT Insert(LONG index, IAttachmentInfo * element) = 0;
};

OVIX_INTERFACE_TYPE IAttachmentDataArray : IUnknown {
  OVIX_IID(IID_IAttachmentDataArray);
  virtual HRESULT get_Count(LONG * count) = 0;
  virtual HRESULT get_Element(LONG index, IAttachmentData * *element) = 0;
  virtual HRESULT Remove(LONG index) = 0;
  virtual HRESULT RemoveAll() = 0;
  virtual HRESULT Add(IAttachmentData * element) = 0;
  virtual HRESULT Insert(LONG index, IAttachmentData * element) = 0;
};
