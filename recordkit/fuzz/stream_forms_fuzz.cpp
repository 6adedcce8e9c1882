// The stream forms of the persistent classes from arbitrary bytes: the first byte picks the class,
// the rest is given to a new object's Load. Loading answers a code and touches nothing out of
// bounds; a form that loads is saved, loaded into another new object and saved again, and the two
// saved forms must be the same bytes.
#include <ids/geodatabase.h>
#include <ids/objects.h>
#include <platform/com.h>
#include <platform/com_ptr.h>
#include <platform/stream.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include <fuzz_support/registered_classes.h>

namespace {

// Fields, field sets, geometry definitions, indexes, filters, ID sets, name objects, attachment
// values and the collections.
const CLSID* const kClasses[] = {
    &CLSID_Field,
    &CLSID_Fields,
    &CLSID_GeometryDef,
    &CLSID_Index,
    &CLSID_Indexes,
    &CLSID_QueryFilter,
    &CLSID_SpatialFilter,
    &CLSID_XMLFilterDef,
    &CLSID_GeometryResultOptions,
    &CLSID_FIDSet,
    &CLSID_FeatureDatasetName,
    &CLSID_FeatureClassName,
    &CLSID_TableName,
    &CLSID_ObjectClassName,
    &CLSID_WorkspaceName,
    &CLSID_GeometricNetworkName,
    &CLSID_AttachmentInfo,
    &CLSID_AttachmentData,
    &CLSID_FieldArray,
    &CLSID_RecordArray,
    &CLSID_FilterDefs,
    &CLSID_WorkspaceFieldInfos,
    &CLSID_AttachmentInfoArray,
    &CLSID_AttachmentDataArray,
    &CLSID_PropertySet,
    &CLSID_Array,
    &CLSID_LongArray,
    &CLSID_StringArray,
};
constexpr size_t kClassCount = std::size(kClasses);

ComPtr<IPersistStream> Create(size_t which) {
  ComPtr<IPersistStream> object;
  if (FAILED(CoCreateInstance(*kClasses[which], nullptr, CLSCTX_INPROC_SERVER, IID_IPersistStream,
                              object.put_void()))) {
    std::fprintf(stderr, "stream_forms_fuzz: class %zu has no stream form\n", which);
    std::abort();
  }
  return object;
}

std::string Saved(IPersistStream* object) {
  ComPtr<IStream> stream = fuzz_support::StreamOf(nullptr, 0);
  if (FAILED(object->Save(stream.get(), TRUE))) {
    std::fprintf(stderr, "stream_forms_fuzz: a loaded object does not save\n");
    std::abort();
  }
  return fuzz_support::Contents(stream.get());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::RegisterLibraries(
      {"ovix_strataform", "ovix_objects", "ovix_xml", "ovix_geometry", "ovix_recordkit"});
  for (size_t i = 0; i < kClassCount; ++i) Create(i);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t which = data[0] % kClassCount;
  ComPtr<IPersistStream> object = Create(which);
  ComPtr<IStream> stream = fuzz_support::StreamOf(data + 1, size - 1);
  if (object->Load(stream.get()) != S_OK) return 0;

  const std::string first = Saved(object.get());
  ComPtr<IPersistStream> again = Create(which);
  ComPtr<IStream> copy =
      fuzz_support::StreamOf(reinterpret_cast<const uint8_t*>(first.data()), first.size());
  if (again->Load(copy.get()) != S_OK) {
    std::fprintf(stderr, "stream_forms_fuzz: class %zu does not load its own saved form\n", which);
    std::abort();
  }
  if (Saved(again.get()) != first) {
    std::fprintf(stderr, "stream_forms_fuzz: class %zu saves another form after loading it\n",
                 which);
    std::abort();
  }
  return 0;
}
