#include "attachments/attachment_enumerator.h"

#include <platform/guarded.h>

namespace recordkit {

HRESULT AttachmentEnumerator::Create(const framework::BaseArray<IAttachment*>& attachments,
                                     IEnumAttachment** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return Guarded([&] {
    return framework::HandOutNew(new AttachmentEnumerator(nullptr, attachments, true), out);
  });
}

}  // namespace recordkit
