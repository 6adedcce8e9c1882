// Attachment metadata and content. The attachment subsystem gives these interfaces their methods;
// here they name the elements of attachment arrays.
#pragma once
#include <ids/geodatabase.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE IAttachmentInfo : IUnknown {
  OVIX_IID(IID_IAttachmentInfo);
};

OVIX_INTERFACE_TYPE IAttachmentData : IUnknown {
  OVIX_IID(IID_IAttachmentData);
};
