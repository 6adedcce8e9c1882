// The value buffer of a row: one slot per field that a table or cursor fetched. The table allocates
// the array with the COM task allocator, zero-filled, with each slot's variant type preset; the row
// owns it from SetupRow on. Every table, cursor and row of every store shares this layout.
#pragma once
#include <cstddef>
#include <cstdint>

#include <platform/oleauto.h>

// Whether a slot was assigned since its table last reset the status words.
enum ovixFieldValueStatus : int32_t {
  ovixFieldValueStatusNotSet = 0,
  ovixFieldValueStatusSet = 1,
};

// One value slot. A shape is a VT_UNKNOWN holding the IGeometry pointer, the object ID a VT_I4.
struct tagFieldValue {
  VARIANT value;
  // Character length of a string value, kept by the stores that fill the buffer; rows leave it.
  uint32_t length;
  ovixFieldValueStatus status;
};

// The VARIANT is 24 bytes on this 64-bit platform, so a slot is 32: whole pointers, no padding.
static_assert(sizeof(VARIANT) == 24, "a value slot holds a 24-byte VARIANT");
static_assert(sizeof(tagFieldValue) == 32, "value slots are 32 bytes");
static_assert(offsetof(tagFieldValue, length) == sizeof(VARIANT) &&
                  offsetof(tagFieldValue, status) == sizeof(VARIANT) + 4,
              "length and status follow the VARIANT");
