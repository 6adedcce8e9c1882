// The rows of a table as the independent tool prints them (`ogrinfo -ro -al -q`), and this
// system's values in the same text, for the interoperability tests of rows.
#pragma once
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <pagestore/unicode_text.h>
#include <platform/oleauto.h>
#include <test_support/tools.h>

#include "row_geometry.h"

namespace folderstore::tool_rows {

struct ToolValue {
  std::string type;  // as printed: "Integer", "Integer(Int16)", "Real(Float32)", "String" ...
  std::string text;  // "(null)" for null
};

struct ToolFeature {
  std::map<std::string, ToolValue> values;
  std::string geometry;  // the WKT line, empty when the feature has none
};

// Feature ID -> feature, from the tool's listing of every layer of `path`.
inline std::map<long, ToolFeature> ToolFeatures(const std::string& path) {
  std::map<long, ToolFeature> features;
  const std::string text = test_support::Shell("ogrinfo -ro -al -q '" + path + "'");
  ToolFeature* current = nullptr;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.rfind("OGRFeature(", 0) == 0) {
      const size_t colon = line.find("):");
      current = &features[std::atol(line.c_str() + colon + 2)];
      continue;
    }
    if (!current || line.size() < 3 || line.rfind("  ", 0) != 0) continue;
    const size_t open = line.find(" (", 2);
    const size_t equals = line.find(") = ");
    if (open != std::string::npos && equals != std::string::npos && open < equals) {
      ToolValue& value = current->values[line.substr(2, open - 2)];
      value.type = line.substr(open + 2, equals - open - 2);
      value.text = line.substr(equals + 4);
    } else {
      current->geometry = line.substr(2);
    }
  }
  return features;
}

// The vertices of a WKT text: x, y, then z and m as its dimension tag says.
inline std::vector<row_geometry::Vertex> WktVertices(const std::string& wkt) {
  const size_t paren = wkt.find('(');
  if (paren == std::string::npos) return {};
  const std::string tag = wkt.substr(0, paren);
  const bool z = tag.find(" Z") != std::string::npos;
  const bool m = tag.find("M ") != std::string::npos || tag.find(" M") != std::string::npos;
  std::vector<double> numbers;
  const char* p = wkt.c_str() + paren;
  while (*p) {
    if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '.') {
      char* after = nullptr;
      numbers.push_back(std::strtod(p, &after));
      p = after;
    } else {
      ++p;
    }
  }
  const size_t step = 2 + (z ? 1 : 0) + (m ? 1 : 0);
  std::vector<row_geometry::Vertex> out;
  for (size_t i = 0; i + step <= numbers.size(); i += step) {
    row_geometry::Vertex v{numbers[i], numbers[i + 1], NAN, NAN};
    if (z) v[2] = numbers[i + 2];
    if (m) v[3] = numbers[i + 2 + (z ? 1 : 0)];
    out.push_back(v);
  }
  return out;
}

// Whether two vertex lists hold the same vertices, coordinate by coordinate within `tolerance`
// (NaN matching NaN), whatever their order.
inline bool SameVertices(std::vector<row_geometry::Vertex> a, std::vector<row_geometry::Vertex> b,
                         double tolerance) {
  if (a.size() != b.size()) return false;
  a = row_geometry::Sorted(a);
  b = row_geometry::Sorted(b);
  for (size_t i = 0; i < a.size(); ++i)
    for (int k = 0; k < 4; ++k)
      if (std::fabs(a[i][k] - b[i][k]) > tolerance * (1 + std::fabs(a[i][k]))) return false;
  return true;
}

// Vertices as text, for failure messages.
inline std::string Text(const std::vector<row_geometry::Vertex>& vertices) {
  std::string out;
  for (const auto& v : vertices) {
    out += "(";
    for (double d : v) out += std::to_string(d) + " ";
    out += ")";
  }
  return out;
}

inline std::string Utf8(const wchar_t* text, size_t count) {
  std::string out(pagestore::unicode::Utf8Length(text, count), '\0');
  pagestore::unicode::ToUtf8(text, count, reinterpret_cast<uint8_t*>(out.data()));
  return out;
}

// A date as the tool prints it, without its time zone: "YYYY/MM/DD HH:MM:SS".
inline std::string DateText(DATE date) {
  SYSTEMTIME t{};
  if (!VariantTimeToSystemTime(date, &t)) return "<bad date>";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay,
                t.wHour, t.wMinute, t.wSecond);
  return buffer;
}

// Whether this system's value reads as the tool's text: numbers by value (a single by its
// single-precision value), texts exactly, dates to the second, bytes in upper-case hexadecimal.
inline bool SameValue(const VARIANT& ours, const ToolValue& tool, std::string* shown) {
  std::string text;
  switch (ours.vt) {
    case VT_NULL: text = "(null)"; break;
    case VT_I2: text = std::to_string(ours.iVal); break;
    case VT_I4: text = std::to_string(ours.lVal); break;
    case VT_R4:
      *shown = std::to_string(ours.fltVal);
      return tool.text != "(null)" &&
             static_cast<float>(std::strtod(tool.text.c_str(), nullptr)) == ours.fltVal;
    case VT_R8: {
      *shown = std::to_string(ours.dblVal);
      const double theirs = std::strtod(tool.text.c_str(), nullptr);
      return tool.text != "(null)" &&
             std::fabs(theirs - ours.dblVal) <= 1e-14 * (1 + std::fabs(ours.dblVal));
    }
    case VT_DATE: {
      // The tool prints some dates a second off the stored value: within a second is the same.
      *shown = DateText(ours.date);
      SYSTEMTIME t{};
      int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
      if (std::sscanf(tool.text.c_str(), "%d/%d/%d %d:%d:%d", &y, &mo, &d, &h, &mi, &se) != 6)
        return false;
      t.wYear = static_cast<WORD>(y), t.wMonth = static_cast<WORD>(mo);
      t.wDay = static_cast<WORD>(d), t.wHour = static_cast<WORD>(h);
      t.wMinute = static_cast<WORD>(mi), t.wSecond = static_cast<WORD>(se);
      DATE theirs = 0;
      return SystemTimeToVariantTime(&t, &theirs) && std::fabs(theirs - ours.date) <= 1.5 / 86400;
    }
    case VT_BSTR: text = Utf8(ours.bstrVal, SysStringLen(ours.bstrVal)); break;
    default: text = "<type " + std::to_string(ours.vt) + ">";
  }
  *shown = text;
  return text == tool.text;
}

}  // namespace folderstore::tool_rows
