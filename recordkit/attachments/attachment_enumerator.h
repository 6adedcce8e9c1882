// The enumerator of attachments that the attachment manager hands out: the framework's simple
// enumerator over IAttachment, holding one reference to each attachment until it is destroyed.
#pragma once
#include <interfaces/geodatabase/attachments.h>

#include <framework/base_array.h>
#include <framework/enumerator.h>

namespace recordkit {

class AttachmentEnumerator final
    : public framework::SimpleEnumerator<IEnumAttachment, IAttachment> {
 public:
  using SimpleEnumerator::SimpleEnumerator;

  // A new enumerator over a copy of the attachments given, in their order, with a reference taken
  // on each; E_OUTOFMEMORY when the copy cannot be made.
  static HRESULT Create(const framework::BaseArray<IAttachment*>& attachments,
                        IEnumAttachment** out);

  const wchar_t* GetClassNameW() override { return L"ENUM_TYPE"; }
};

}  // namespace recordkit
