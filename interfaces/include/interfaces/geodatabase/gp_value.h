// Geoprocessing values and data types: fields and indexes are values whose data types name them,
// so tools can describe them by property, show them as text and offer choices of them.
#pragma once
#include <ids/geodatabase/gp_value.h>
#include <interfaces/objects/array.h>
#include <interfaces/objects/gp_message.h>
#include <platform/oleauto.h>

struct IGPDataType;

OVIX_INTERFACE_TYPE IGPValue : IUnknown {
  OVIX_IID(IID_IGPValue);
  // A new data-type object of the value's type.
  virtual HRESULT get_DataType(IGPDataType * *type) = 0;
  virtual HRESULT IsEmpty(VARIANT_BOOL * empty) = 0;
  virtual HRESULT Empty() = 0;
  virtual HRESULT GetAsText(BSTR * text) = 0;
  // Sets the value from text; `message`, when given, receives a message about the outcome.
  virtual HRESULT SetAsText(BSTR text, IGPMessage * *message) = 0;
};

// Named properties of a value, answered as variants.
OVIX_INTERFACE_TYPE IGPDescribe : IUnknown {
  OVIX_IID(IID_IGPDescribe);
  virtual HRESULT Describe(BSTR name, VARIANT * value) = 0;
};

OVIX_INTERFACE_TYPE IGPDataType : IUnknown {
  OVIX_IID(IID_IGPDataType);
  virtual HRESULT get_Name(BSTR * name) = 0;
  virtual HRESULT get_DisplayName(BSTR * name) = 0;
  virtual HRESULT get_ControlCLSID(CLSID * control) = 0;
  virtual HRESULT get_FullName(BSTR * name) = 0;
  virtual HRESULT get_HelpFile(BSTR * file) = 0;
  virtual HRESULT get_HelpContext(LONG * context) = 0;
  virtual HRESULT get_MetadataFile(BSTR * file) = 0;
  // A new value of this type set from text.
  virtual HRESULT CreateValue(BSTR text, IGPValue * *value) = 0;
  // S_OK when the other type is this one; `message` may be null.
  virtual HRESULT ValidateDataType(IGPDataType * type, IGPMessage * *message) = 0;
  // S_OK when the value is of this type; `message` may be null.
  virtual HRESULT ValidateValue(IGPValue * value, IGPMessage * *message) = 0;
};

// The domain of a geoprocessing parameter and the coded-value domain that a choice list builds;
// their content belongs to the geoprocessing library.
OVIX_INTERFACE_TYPE IGPDomain : IUnknown { OVIX_IID(IID_IGPDomain); };

OVIX_INTERFACE_TYPE IGPCodedValueDomain : IGPDomain { OVIX_IID(IID_IGPCodedValueDomain); };

OVIX_INTERFACE_TYPE IGPChoiceList : IUnknown {
  OVIX_IID(IID_IGPChoiceList);
  virtual HRESULT MakeChoiceList(IArray * values, IGPDomain * domain,
                                 IGPCodedValueDomain * *choices) = 0;
};
