// The interface of the sample library's one class, shared by the library and its test.
#pragma once
#include <ids/recipe_sample.h>
#include <platform/unknown.h>

// A running total of the amounts added to it.
OVIX_INTERFACE_TYPE IRecipeCounter : IUnknown {
  OVIX_IID(IID_IRecipeCounter);
  // Adds a non-negative amount; a negative one fails with E_INVALIDARG and kNegativeAmountMessage.
  virtual HRESULT Add(LONG amount) = 0;
  virtual HRESULT get_Total(LONG * total) = 0;
};

// The message of a refused amount in the library's string table (message_texts.inc).
inline constexpr USHORT kNegativeAmountMessage = 1;
