// Helpers shared by the name objects: copies of property sets, the check that a class is a
// registered workspace factory, the opening of a workspace through its name, and the decision,
// made once per object, whether a name offers an interface that depends on its workspace's type.
#pragma once
#include <interfaces/geodatabase/names.h>
#include <interfaces/objects/property_set.h>
#include <platform/com_ptr.h>
#include <platform/oleauto.h>
#include <zyqcore/string.h>

namespace recordkit {

namespace names {

// A new BSTR copy of the text for an out-parameter; E_POINTER for a null one.
HRESULT CopyOut(const String& text, BSTR* out);
// Stores a BSTR's text (null is the empty text) in a string field.
HRESULT Assign(String* field, BSTR text);

// A new, independent copy of a property set through its IClone; E_FAIL when the set cannot be
// cloned.
HRESULT CopyPropertySet(IPropertySet* source, ComPtr<IPropertySet>* copy);

// True when the class is registered in the workspace-factory component category.
bool IsRegisteredWorkspaceFactory(REFCLSID clsid);

// Creates a workspace factory of that class; a class that is not registered as a workspace factory
// is refused with REGDB_E_CLASSNOTREG and is not created.
HRESULT CreateWorkspaceFactory(REFCLSID clsid, ComPtr<IWorkspaceFactory>* factory);

// Opens what a name object stands for: E_FAIL without a name or when it does not answer IName,
// else the name's Open.
HRESULT OpenNamed(IUnknown* name, ComPtr<IUnknown>* opened);
// Opens the workspace that a workspace name stands for, as OpenNamed.
HRESULT OpenWorkspace(IWorkspaceName* name, ComPtr<IUnknown>* workspace);
// Hands out the IUnknown of a dataset that a name opened; E_FAIL when nothing was found.
HRESULT HandOutOpened(IUnknown* found, IUnknown** out);
// The metadata key of a dataset that its workspace keeps under its plain name: the type given and
// a copy of the name.
HRESULT PlainMetadataKey(ovixDatasetType datasetType, const String& datasetName,
                         ovixDatasetType* type, BSTR* name);

// Holds a feature dataset's name and the workspace name it gives (null drops both); a failure to
// get the workspace name changes nothing.
HRESULT HoldFeatureDatasetName(IDatasetName* name, ComPtr<IDatasetName>* dataset,
                               ComPtr<IWorkspaceName>* workspace);

// True when a workspace name is given and its type is the one wanted.
bool IsWorkspaceOfType(IWorkspaceName* name, ovixWorkspaceType wanted);

// Whether a name offers an interface that depends on its workspace name's type. The first request
// decides for the object's life, so that the object's answers to QueryInterface never change.
class TypeGatedInterface {
 public:
  explicit TypeGatedInterface(ovixWorkspaceType wanted) : wanted_(wanted) {}
  bool Offered(IWorkspaceName* name);

 private:
  ovixWorkspaceType wanted_;
  int32_t state_ = 0;  // 0 not yet decided, 1 not offered, 2 offered
};

// The status values of a dataset's file that file-based stores keep in its name: three times by
// mode (an unknown mode is ignored when set and reads 0), a size and an access mode.
class FileStatValues {
 public:
  HRESULT PutTime(ovixDatasetFileStatTimeMode mode, LONG time);
  HRESULT GetTime(ovixDatasetFileStatTimeMode mode, LONG* time) const;
  HRESULT PutSize(LONG size);
  HRESULT GetSize(LONG* size) const;
  HRESULT PutMode(ovixDatasetFileStatAccessMode mode);
  HRESULT GetMode(ovixDatasetFileStatAccessMode* mode) const;

 private:
  LONG times_[3] = {-1, -1, -1};
  LONG size_ = -1;
  ovixDatasetFileStatAccessMode mode_ = ovixDatasetFileStatAccessModeNone;
};

}  // namespace names

}  // namespace recordkit
