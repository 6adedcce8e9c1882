// Base64 (RFC 4648, with padding), the text form of byte arrays in XML (xs:base64Binary).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xml {

namespace base64 {

std::wstring Encode(const uint8_t* data, size_t size);
// Decodes the text, ignoring XML white space. False for any other character outside the
// alphabet, a length that is not a multiple of four, or padding anywhere but at the end.
bool Decode(std::wstring_view text, std::vector<uint8_t>* out);

}  // namespace base64

}  // namespace xml
