// Relationship-class data elements built from the arguments of a creation call.
#include <geostore/geomodel_util.h>
#include <ids/elements.h>
#include <interfaces/geodatabase/catalog.h>
#include <platform/bstring.h>
#include <platform/com.h>
#include <platform/com_ptr.h>

#include <string>

namespace geostore {

namespace {

// The parent path and the name joined by a backslash; no separator after a parent that ends in
// one, and the name alone under an empty parent.
std::wstring JoinCatalogPath(const wchar_t* parent, const wchar_t* name) {
  std::wstring path = parent ? parent : L"";
  if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
  return path + (name ? name : L"");
}

// A new string array holding the one name.
ComPtr<IStringArray> OneName(const wchar_t* name) {
  ComPtr<IStringArray> names;
  if (FAILED(CoCreateInstance(CLSID_StringArray, nullptr, CLSCTX_INPROC_SERVER, IID_IStringArray,
                              names.put_void()))) {
    return nullptr;
  }
  if (names) names->Add(BString(name));
  return names;
}

}  // namespace

void GeomodelUtil::DERelationshipClassFromArgumentList(
    const wchar_t* parentPath, const wchar_t* name, const wchar_t* originName,
    const wchar_t* destinationName, const wchar_t* forwardLabel, const wchar_t* backwardLabel,
    ovixRelCardinality cardinality, ovixRelNotification notification, SHORT isComposite,
    SHORT isAttributed, SHORT isAttachment,
    IFields* /*relationshipFields: this element keeps no attribute fields*/,
    const wchar_t* originPrimaryKey, const wchar_t* destinationPrimaryKey,
    const wchar_t* originForeignKey, const wchar_t* destinationForeignKey,
    IDERelationshipClassEx2** element) {
  if (!element) return;
  *element = nullptr;
  try {
    ComPtr<IDERelationshipClassEx2> made;
    if (FAILED(CoCreateInstance(CLSID_DERelationshipClass, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IDERelationshipClassEx2, made.put_void())) ||
        !made) {
      return;
    }
    made->put_CatalogPath(BString(JoinCatalogPath(parentPath, name).c_str()));
    made->put_Name(BString(name));
    made->put_Cardinality(cardinality);
    made->put_ForwardPathLabel(BString(forwardLabel));
    made->put_BackwardPathLabel(BString(backwardLabel));
    made->put_IsAttributed(isAttributed);
    made->put_IsComposite(isComposite);
    made->put_IsAttachmentRelationship(isAttachment);
    made->put_Notification(notification);
    ComPtr<IStringArray> origins = OneName(originName);
    ComPtr<IStringArray> destinations = OneName(destinationName);
    made->putref_OriginClassNames(origins.get());
    made->putref_DestinationClassNames(destinations.get());
    made->put_OriginPrimaryKey(BString(originPrimaryKey));
    made->put_OriginForeignKey(BString(originForeignKey));
    made->put_DestinationPrimaryKey(BString(destinationPrimaryKey));
    made->put_DestinationForeignKey(BString(destinationForeignKey));
    *element = made.detach();
  } catch (...) {
    // Out of memory: no element.
  }
}

}  // namespace geostore
