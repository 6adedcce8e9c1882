// Memory streams: an IStream over a growable buffer that is also an object stream.
#pragma once
#include <interfaces/system/object_stream.h>
#include <zyqcore/api.h>

// A new empty memory stream written for the newest release. The object answers IStream,
// ISequentialStream and IObjectStream. Clones share the buffer and keep their own position.
ZYQ_API HRESULT CreateMemoryStream(IStream** stream);
ZYQ_API HRESULT CreateMemoryStream(IObjectStream** stream);
