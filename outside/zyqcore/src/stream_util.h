// Internal helpers of the stream readers: bytes left in a stream and bounded block reads.
#pragma once
#include <vector>

#include <platform/stream.h>

namespace zyqcore {

// The bytes between the stream's position and its end; false when the stream cannot tell.
bool StreamRemaining(IStream* stream, ULONGLONG* remaining);
// The stream's current position; false when it cannot tell.
bool StreamPosition(IStream* stream, ULONGLONG* position);

// Reads exactly `bytes` bytes into `out`. A length beyond what the stream holds fails with
// STG_E_READFAULT before anything is allocated; a stream that cannot tell its size is read in
// bounded chunks, so a corrupt length fails at the first short chunk.
HRESULT ReadBlock(IStream* stream, ULONGLONG bytes, std::vector<BYTE>& out);

}  // namespace zyqcore
