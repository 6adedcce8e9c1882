// What the names of object classes (tables and feature classes) answer alike: the file status
// values a file-based store keeps in the name, and the object class ID and model name, told or
// learnt from the workspace once and kept for the object's life. The name class gives
// OpenWorkspace(ComPtr<IUnknown>*) and ClassKey() (the class's name as the workspace registers it).
#pragma once
#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/names.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>

#include "nameobjects/class_info_cache.h"
#include "nameobjects/name_support.h"

namespace recordkit {

namespace names {

template <class Derived>
class ObjectClassNameServices : public IDatasetNameFileStat,
                                public ITableName,
                                public IObjectClassName,
                                public IObjectClassNameImpl,
                                public IModelInfo {
 public:
  // IDatasetNameFileStat
  HRESULT put_StatTime(ovixDatasetFileStatTimeMode mode, LONG time) override {
    return stat_.PutTime(mode, time);
  }
  HRESULT get_StatTime(ovixDatasetFileStatTimeMode mode, LONG* time) override {
    return stat_.GetTime(mode, time);
  }
  HRESULT put_StatSize(LONG size) override { return stat_.PutSize(size); }
  HRESULT get_StatSize(LONG* size) override { return stat_.GetSize(size); }
  HRESULT put_StatMode(ovixDatasetFileStatAccessMode mode) override { return stat_.PutMode(mode); }
  HRESULT get_StatMode(ovixDatasetFileStatAccessMode* mode) override { return stat_.GetMode(mode); }

  // IObjectClassName, IObjectClassNameImpl, IModelInfo
  HRESULT get_ObjectClassID(LONG* id) override {
    return classInfo_.ObjectClassID(Opener(), Self()->ClassKey(), id);
  }
  HRESULT put_ObjectClassID(LONG id) override { return classInfo_.PutObjectClassID(id); }
  HRESULT get_ModelName(BSTR* name) override {
    return classInfo_.ModelName(Opener(), Self()->ClassKey(), name);
  }
  HRESULT put_ModelName(BSTR name) override { return classInfo_.PutModelName(name); }

 protected:
  // The interfaces above (the file status only while the workspace name held is one of a
  // file-system workspace, asked again at every request); false for any other.
  bool AnswerClassInterface(REFIID riid, IWorkspaceName* workspaceName, void** object) {
    auto answer = [object](auto* itf) {
      *object = itf;
      itf->AddRef();
      return true;
    };
    if (riid == IID_ITableName) return answer(static_cast<ITableName*>(this));
    if (riid == IID_IObjectClassName) return answer(static_cast<IObjectClassName*>(this));
    if (riid == IID_IObjectClassNameImpl) return answer(static_cast<IObjectClassNameImpl*>(this));
    if (riid == IID_IModelInfo) return answer(static_cast<IModelInfo*>(this));
    if (riid == IID_IDatasetNameFileStat &&
        IsWorkspaceOfType(workspaceName, ovixFileSystemWorkspace)) {
      return answer(static_cast<IDatasetNameFileStat*>(this));
    }
    return false;
  }

 private:
  Derived* Self() { return static_cast<Derived*>(this); }
  ClassInfoCache::Opener Opener() {
    return [this](ComPtr<IUnknown>* workspace) { return Self()->OpenWorkspace(workspace); };
  }

  ClassInfoCache classInfo_;
  FileStatValues stat_;
};

}  // namespace names

}  // namespace recordkit
