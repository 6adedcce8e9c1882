#include "registry/registry_text.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace platform::registry {

namespace {

constexpr std::string_view kMagic = "ovix-registry 1 ";
constexpr char kHex[] = "0123456789abcdef";

bool IsScalarValue(uint32_t u) { return u <= 0x10FFFF && (u < 0xD800 || u > 0xDFFF); }

bool NeedsEscape(uint32_t u) {
  return u < 0x20 || u == 0x7F || u == '%' || u == '"' || u == '[' || u == ']' || !IsScalarValue(u);
}

void AppendUtf8(std::string* out, uint32_t u) {
  if (u < 0x80) {
    out->push_back(static_cast<char>(u));
  } else if (u < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (u >> 6)));
    out->push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else if (u < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (u >> 12)));
    out->push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (u >> 18)));
    out->push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (u & 0x3F)));
  }
}

void AppendEscaped(std::string* out, std::wstring_view text) {
  for (wchar_t c : text) {
    const auto u = static_cast<uint32_t>(c);
    if (NeedsEscape(u)) {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "%%{%" PRIx32 "}", u);
      out->append(buffer);
    } else {
      AppendUtf8(out, u);
    }
  }
}

void AppendQuoted(std::string* out, std::wstring_view text) {
  out->push_back('"');
  AppendEscaped(out, text);
  out->push_back('"');
}

void AppendValueName(std::string* out, std::wstring_view name) {
  if (name.empty()) {
    out->push_back('@');
  } else {
    AppendQuoted(out, name);
  }
}

void AppendPathText(std::string* out, const KeyPath& path) {
  for (size_t i = 0; i < path.size(); ++i) {
    if (i) out->push_back('\\');
    AppendEscaped(out, path[i]);
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads exactly `digits` hexadecimal digits.
bool ParseHexNumber(std::string_view text, size_t digits, uint64_t* value) {
  if (text.size() != digits) return false;
  uint64_t v = 0;
  for (char c : text) {
    const int d = HexDigit(c);
    if (d < 0) return false;
    v = (v << 4) | static_cast<uint64_t>(d);
  }
  *value = v;
  return true;
}

// Reads one UTF-8 sequence at the start of `text`; zero length when it is malformed.
size_t DecodeUtf8(std::string_view text, uint32_t* u) {
  const auto b0 = static_cast<unsigned char>(text[0]);
  size_t length;
  uint32_t value;
  uint32_t least;
  if (b0 < 0x80) {
    *u = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    length = 2, value = b0 & 0x1F, least = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3, value = b0 & 0x0F, least = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4, value = b0 & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b & 0xC0) != 0x80) return 0;
    value = (value << 6) | (b & 0x3F);
  }
  if (value < least || !IsScalarValue(value)) return 0;
  *u = value;
  return length;
}

// Decodes a whole escaped text; false for raw characters that are always escaped, malformed
// escapes and malformed UTF-8.
bool DecodeText(std::string_view text, std::wstring* out) {
  out->clear();
  while (!text.empty()) {
    uint32_t u;
    if (text[0] == '%') {
      const size_t close = text.find('}');
      if (text.size() < 3 || text[1] != '{' || close == std::string_view::npos || close < 3 ||
          close > 10) {
        return false;
      }
      uint64_t value = 0;
      if (!ParseHexNumber(text.substr(2, close - 2), close - 2, &value)) return false;
      u = static_cast<uint32_t>(value);
      text.remove_prefix(close + 1);
    } else {
      const size_t length = DecodeUtf8(text, &u);
      if (length == 0 || NeedsEscape(u)) return false;
      text.remove_prefix(length);
    }
    out->push_back(static_cast<wchar_t>(u));
  }
  return true;
}

// Reads a quoted text at the start of `text` and moves past it.
bool TakeQuoted(std::string_view* text, std::wstring* out) {
  if (text->empty() || text->front() != '"') return false;
  const size_t close = text->find('"', 1);
  if (close == std::string_view::npos) return false;
  if (!DecodeText(text->substr(1, close - 1), out)) return false;
  text->remove_prefix(close + 1);
  return true;
}

bool TakePrefix(std::string_view* text, std::string_view prefix) {
  if (text->substr(0, prefix.size()) != prefix) return false;
  text->remove_prefix(prefix.size());
  return true;
}

// Reads the names of a section "[a\b]" (without its brackets); the empty text is the root.
bool ParsePathText(std::string_view text, KeyPath* path) {
  path->clear();
  if (text.empty()) return true;
  while (true) {
    const size_t cut = text.find('\\');
    std::wstring name;
    if (!DecodeText(text.substr(0, cut), &name) || name.empty() || path->size() == kMaxKeyDepth) {
      return false;
    }
    path->push_back(std::move(name));
    if (cut == std::string_view::npos) return true;
    text.remove_prefix(cut + 1);
  }
}

void AppendChars(std::vector<BYTE>* bytes, std::wstring_view text) {
  const size_t at = bytes->size();
  bytes->resize(at + (text.size() + 1) * sizeof(wchar_t));
  std::memcpy(bytes->data() + at, text.data(), text.size() * sizeof(wchar_t));
  std::memset(bytes->data() + at + text.size() * sizeof(wchar_t), 0, sizeof(wchar_t));
}

bool ParseValueData(std::string_view text, DWORD* type, std::vector<BYTE>* data) {
  data->clear();
  std::wstring chars;
  const bool plain = TakePrefix(&text, "sz:");
  if (plain || TakePrefix(&text, "expand:")) {
    *type = plain ? REG_SZ : REG_EXPAND_SZ;
    if (!TakeQuoted(&text, &chars) || !text.empty()) return false;
    AppendChars(data, chars);
    return true;
  }
  if (TakePrefix(&text, "multi:")) {
    *type = REG_MULTI_SZ;
    bool first = true;
    while (!text.empty()) {
      if (!first && !TakePrefix(&text, ",")) return false;
      if (!TakeQuoted(&text, &chars)) return false;
      AppendChars(data, chars);
      first = false;
    }
    AppendChars(data, L"");
    return true;
  }
  uint64_t number = 0;
  if (TakePrefix(&text, "dword:")) {
    *type = REG_DWORD;
    if (!ParseHexNumber(text, 8, &number)) return false;
    const auto value = static_cast<uint32_t>(number);
    data->resize(sizeof value);
    std::memcpy(data->data(), &value, sizeof value);
    return true;
  }
  if (TakePrefix(&text, "qword:")) {
    *type = REG_QWORD;
    if (!ParseHexNumber(text, 16, &number)) return false;
    data->resize(sizeof number);
    std::memcpy(data->data(), &number, sizeof number);
    return true;
  }
  if (TakePrefix(&text, "hex:")) {
    *type = REG_BINARY;
  } else if (TakePrefix(&text, "hex(")) {
    const size_t close = text.find("):");
    if (close == std::string_view::npos || close == 0 || close > 10) return false;
    uint64_t value = 0;
    for (char c : text.substr(0, close)) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > UINT32_MAX) return false;
    *type = static_cast<DWORD>(value);
    text.remove_prefix(close + 2);
  } else {
    return false;
  }
  bool first = true;
  while (!text.empty()) {
    if (!first && !TakePrefix(&text, ",")) return false;
    if (!ParseHexNumber(text.substr(0, 2), 2, &number)) return false;
    data->push_back(static_cast<BYTE>(number));
    text.remove_prefix(2);
    first = false;
  }
  return true;
}

// The characters of a value holding one text with its terminator and no other NUL.
bool AsPlainText(const BYTE* data, size_t bytes, std::wstring* text) {
  if (bytes < sizeof(wchar_t) || bytes % sizeof(wchar_t) != 0) return false;
  text->resize(bytes / sizeof(wchar_t));
  std::memcpy(text->data(), data, bytes);
  if (text->back() != L'\0') return false;
  text->pop_back();
  return text->find(L'\0') == std::wstring::npos;
}

// The characters of a value holding texts each with its terminator, then one more terminator.
bool AsTextList(const BYTE* data, size_t bytes, std::wstring* text) {
  if (bytes < sizeof(wchar_t) || bytes % sizeof(wchar_t) != 0) return false;
  text->resize(bytes / sizeof(wchar_t));
  std::memcpy(text->data(), data, bytes);
  if (text->back() != L'\0') return false;
  text->pop_back();
  return text->empty() || text->back() == L'\0';
}

class TextApplier {
 public:
  explicit TextApplier(RegistryNode& root) : root_(root) {}

  bool ApplyLine(std::string_view line) {
    if (line.empty() || line.front() == ';') return true;
    if (line.front() == '[') return SelectKey(line);
    if (line.substr(0, 2) == "-[") return DeleteKey(line.substr(1));
    if (line.front() == '-') return DeleteValue(line.substr(1));
    return SetValue(line);
  }

 private:
  static bool SectionPath(std::string_view line, KeyPath* path) {
    return line.size() >= 2 && line.back() == ']' &&
           ParsePathText(line.substr(1, line.size() - 2), path);
  }

  bool SelectKey(std::string_view line) {
    KeyPath path;
    if (!SectionPath(line, &path)) return false;
    RegistryNode* node = &root_;
    for (const std::wstring& name : path) {
      bool created;
      node = node->FindOrAddChild(name, &created);
    }
    current_ = node;
    return true;
  }

  bool DeleteKey(std::string_view line) {
    KeyPath path;
    if (!SectionPath(line, &path) || path.empty()) return false;
    const std::wstring name = std::move(path.back());
    path.pop_back();
    if (RegistryNode* parent = root_.Find(path)) parent->RemoveChild(name);
    current_ = nullptr;
    return true;
  }

  bool TakeName(std::string_view* text, std::wstring* name) {
    if (!text->empty() && text->front() == '@') {
      name->clear();
      text->remove_prefix(1);
      return true;
    }
    return TakeQuoted(text, name);
  }

  bool DeleteValue(std::string_view text) {
    std::wstring name;
    if (!current_ || !TakeName(&text, &name) || !text.empty()) return false;
    current_->RemoveValue(name);
    return true;
  }

  bool SetValue(std::string_view text) {
    std::wstring name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    if (!current_ || !TakeName(&text, &name) || !TakePrefix(&text, "=") ||
        !ParseValueData(text, &type, &data)) {
      return false;
    }
    current_->SetValue(name, type, std::move(data));
    return true;
  }

  RegistryNode& root_;
  RegistryNode* current_ = nullptr;
};

void AppendKeyAndBelow(std::string* out, const RegistryNode& node, std::string& pathText) {
  for (const auto& child : node.children()) {
    const size_t mark = pathText.size();
    if (mark) pathText.push_back('\\');
    AppendEscaped(&pathText, child->name());
    out->push_back('[');
    out->append(pathText);
    out->append("]\n");
    for (const RegistryValue& value : child->values()) {
      AppendSetValue(out, value.name, value.type, value.data.data(), value.data.size());
    }
    AppendKeyAndBelow(out, *child, pathText);
    pathText.resize(mark);
  }
}

}  // namespace

std::string HeaderLine(std::string_view rootName, uint64_t generation) {
  char id[24];
  std::snprintf(id, sizeof id, "%016" PRIx64, generation);
  std::string line(kMagic);
  line.append(rootName).append(" ").append(id).append("\n");
  return line;
}

bool ParseHeaderLine(std::string_view line, std::string_view rootName, uint64_t* generation) {
  if (!TakePrefix(&line, kMagic) || !TakePrefix(&line, rootName) || !TakePrefix(&line, " ")) {
    return false;
  }
  return ParseHexNumber(line, 16, generation);
}

void AppendSelectKey(std::string* out, const KeyPath& path) {
  out->push_back('[');
  AppendPathText(out, path);
  out->append("]\n");
}

void AppendDeleteKey(std::string* out, const KeyPath& path) {
  out->push_back('-');
  AppendSelectKey(out, path);
}

void AppendSetValue(std::string* out, std::wstring_view name, DWORD type, const BYTE* data,
                    size_t bytes) {
  AppendValueName(out, name);
  out->push_back('=');
  std::wstring text;
  if ((type == REG_SZ || type == REG_EXPAND_SZ) && AsPlainText(data, bytes, &text)) {
    out->append(type == REG_SZ ? "sz:" : "expand:");
    AppendQuoted(out, text);
  } else if (type == REG_MULTI_SZ && AsTextList(data, bytes, &text)) {
    out->append("multi:");
    std::wstring_view rest(text);
    for (bool first = true; !rest.empty(); first = false) {
      if (!first) out->push_back(',');
      const size_t end = rest.find(L'\0');
      AppendQuoted(out, rest.substr(0, end));
      rest.remove_prefix(end + 1);
    }
  } else if (type == REG_DWORD && bytes == sizeof(uint32_t)) {
    uint32_t value;
    std::memcpy(&value, data, sizeof value);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "dword:%08" PRIx32, value);
    out->append(buffer);
  } else if (type == REG_QWORD && bytes == sizeof(uint64_t)) {
    uint64_t value;
    std::memcpy(&value, data, sizeof value);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "qword:%016" PRIx64, value);
    out->append(buffer);
  } else {
    if (type == REG_BINARY) {
      out->append("hex:");
    } else {
      out->append("hex(").append(std::to_string(type)).append("):");
    }
    for (size_t i = 0; i < bytes; ++i) {
      if (i) out->push_back(',');
      out->push_back(kHex[data[i] >> 4]);
      out->push_back(kHex[data[i] & 0x0F]);
    }
  }
  out->push_back('\n');
}

void AppendDeleteValue(std::string* out, std::wstring_view name) {
  out->push_back('-');
  AppendValueName(out, name);
  out->push_back('\n');
}

void AppendTree(std::string* out, const RegistryNode& root) {
  if (!root.values().empty()) {
    out->append("[]\n");
    for (const RegistryValue& value : root.values()) {
      AppendSetValue(out, value.name, value.type, value.data.data(), value.data.size());
    }
  }
  std::string pathText;
  AppendKeyAndBelow(out, root, pathText);
}

bool ApplyText(std::string_view text, RegistryNode& root) {
  if (!text.empty() && text.back() != '\n') return false;
  TextApplier applier(root);
  while (!text.empty()) {
    const size_t end = text.find('\n');
    if (!applier.ApplyLine(text.substr(0, end))) return false;
    text.remove_prefix(end + 1);
  }
  return true;
}

}  // namespace platform::registry
