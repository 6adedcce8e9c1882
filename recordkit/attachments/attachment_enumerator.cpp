#include "attachments/attachment_enumerator.h"

#include <new>

HRESULT AttachmentEnumerator::Create(const BaseArray<IAttachment*>& attachments, IEnumAttachment** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  try {
    return HandOutNew(new AttachmentEnumerator(nullptr, attachments, true), out);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
