#include "module/component_categories.h"

#include <cwchar>

#include <ids/strataform/categories.h>

namespace strataform {

namespace {

constexpr LCID kEnglishLocale = 0x409;

CATEGORYINFO Category(const GUID& catid, const wchar_t* description) {
  CATEGORYINFO info{};
  info.catid = catid;
  info.lcid = kEnglishLocale;
  std::wcsncpy(info.szDescription, description, 127);
  return info;
}

}  // namespace

CATEGORYINFO __g_ComponentCategories[kComponentCategoryCount] = {
    Category(CATID_GeoObjects, L"OVIX GeoObjects"),
    Category(CATID_GeoObjectClassDescriptions, L"OVIX GeoObject Class Descriptions"),
    Category(CATID_GeodatabaseWorkspaceExtensions, L"OVIX Geodatabase Workspace Extensions"),
    Category(CATID_WorkspaceDatasetExtensions, L"OVIX Workspace Dataset Extensions"),
    Category(CATID_NativeTypes, L"OVIX Native Types"),
    Category(CATID_MetadataSynchronizers, L"OVIX Metadata Synchronizers"),
    Category(CATID_GxEnabledWorkspaceFactories, L"OVIX Workspace Factories"),
    Category(CATID_GeoObjectClassExtensions, L"OVIX GeoObject Class Extensions"),
    Category(CATID_WorkspaceFactory, L"OVIX Workspace Factory"),
    Category(CATID_PlugInWorkspaceFactoryHelpers, L"OVIX Plugin Workspace Factory Helpers"),
    Category(CATID_3DExtensions, L"OVIX Voxelian Extensions"),
};

}  // namespace strataform
