#include "model_tree.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

#include <toml++/toml.h>

namespace torvek_model {

const MNode* MNode::find(const std::string& key) const {
  for (const auto& [k, v] : items)
    if (k == key) return &v;
  return nullptr;
}

MNode* MNode::find(const std::string& key) {
  for (auto& [k, v] : items)
    if (k == key) return &v;
  return nullptr;
}

MNode& MNode::set(const std::string& key, MNode value) {
  if (MNode* existing = find(key)) {
    *existing = std::move(value);
    return *existing;
  }
  items.emplace_back(key, std::move(value));
  return items.back().second;
}

void MNode::erase(const std::string& key) {
  for (auto it = items.begin(); it != items.end(); ++it) {
    if (it->first == key) {
      items.erase(it);
      return;
    }
  }
}

bool sameValue(const MNode& a, const MNode& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case MNode::Kind::String: return a.str == b.str;
    case MNode::Kind::Integer: return a.integer == b.integer;
    case MNode::Kind::Float: return a.real == b.real || (std::isnan(a.real) && std::isnan(b.real));
    case MNode::Kind::Boolean: return a.boolean == b.boolean;
    case MNode::Kind::Array:
      if (a.elems.size() != b.elems.size()) return false;
      for (size_t k = 0; k < a.elems.size(); ++k)
        if (!sameValue(a.elems[k], b.elems[k])) return false;
      return true;
    case MNode::Kind::Table:
      if (a.items.size() != b.items.size()) return false;
      for (const auto& [k, v] : a.items) {
        const MNode* o = b.find(k);
        if (o == nullptr || !sameValue(v, *o)) return false;
      }
      return true;
  }
  return false;
}

namespace {

bool convert(const toml::node& n, MNode& out, std::string& error, const std::string& name) {
  out.line = static_cast<int>(n.source().begin.line);
  if (const toml::table* t = n.as_table()) {
    out.kind = MNode::Kind::Table;
    for (const auto& [k, v] : *t) {
      MNode child;
      if (!convert(v, child, error, name)) return false;
      out.items.emplace_back(std::string(k.str()), std::move(child));
    }
    // toml++ keeps a table's keys sorted; the file's order is the order of
    // their lines, which is what messages and arrays of tables follow.
    std::stable_sort(out.items.begin(), out.items.end(),
                     [](const auto& a, const auto& b) { return a.second.line < b.second.line; });
    return true;
  }
  if (const toml::array* a = n.as_array()) {
    out.kind = MNode::Kind::Array;
    for (const toml::node& e : *a) {
      MNode child;
      if (!convert(e, child, error, name)) return false;
      out.elems.push_back(std::move(child));
    }
    return true;
  }
  if (auto s = n.value<std::string>(); s && n.is_string()) {
    out.kind = MNode::Kind::String;
    out.str = *s;
  } else if (n.is_integer()) {
    out.kind = MNode::Kind::Integer;
    out.integer = *n.value<int64_t>();
  } else if (n.is_floating_point()) {
    out.kind = MNode::Kind::Float;
    out.real = *n.value<double>();
  } else if (n.is_boolean()) {
    out.kind = MNode::Kind::Boolean;
    out.boolean = *n.value<bool>();
  } else {
    error = name + ":" + std::to_string(out.line) + ": dates and times have no meaning in a wall model";
    return false;
  }
  return true;
}

std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

bool bareKey(const std::string& k) {
  if (k.empty()) return false;
  for (char c : k)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  return true;
}

std::string keyText(const std::string& k) { return bareKey(k) ? k : quoted(k); }

std::string inlineValue(const MNode& n) {
  switch (n.kind) {
    case MNode::Kind::String: return quoted(n.str);
    case MNode::Kind::Integer: return std::to_string(n.integer);
    case MNode::Kind::Float: return tomlFloat(n.real);
    case MNode::Kind::Boolean: return n.boolean ? "true" : "false";
    case MNode::Kind::Array: {
      std::string out = "[";
      for (size_t k = 0; k < n.elems.size(); ++k) out += (k ? ", " : "") + inlineValue(n.elems[k]);
      return out + "]";
    }
    case MNode::Kind::Table: {
      std::string out = "{";
      for (size_t k = 0; k < n.items.size(); ++k)
        out += std::string(k ? ", " : " ") + keyText(n.items[k].first) + " = " + inlineValue(n.items[k].second);
      return out + (n.items.empty() ? "}" : " }");
    }
  }
  return "";
}

bool isArrayOfTables(const MNode& n) {
  if (!n.isArray() || n.elems.empty()) return false;
  for (const MNode& e : n.elems)
    if (!e.isTable()) return false;
  return true;
}

void commentLines(std::ostringstream& os, const std::string& comment) {
  if (comment.empty()) return;
  std::istringstream in(comment);
  std::string line;
  while (std::getline(in, line)) os << "# " << line << '\n';
}

void writeTable(std::ostringstream& os, const MNode& t, const std::string& path) {
  for (const auto& [k, v] : t.items) {
    if (v.isTable() || isArrayOfTables(v)) continue;
    if (v.isArray() && !v.elems.empty() && v.elems[0].isArray()) {
      // A table of rows: one row per line.
      os << keyText(k) << " = [\n";
      for (const MNode& row : v.elems) {
        os << "  " << inlineValue(row) << ",";
        if (!row.comment.empty()) os << "  # " << row.comment;
        os << '\n';
      }
      os << "]\n";
      continue;
    }
    os << keyText(k) << " = " << inlineValue(v);
    if (!v.comment.empty()) os << "  # " << v.comment;
    os << '\n';
  }
  for (const auto& [k, v] : t.items) {
    const std::string sub = path.empty() ? keyText(k) : path + "." + keyText(k);
    if (v.isTable()) {
      os << '\n';
      commentLines(os, v.comment);
      os << '[' << sub << "]\n";
      writeTable(os, v, sub);
    } else if (isArrayOfTables(v)) {
      for (const MNode& e : v.elems) {
        os << '\n';
        commentLines(os, e.comment);
        os << "[[" << sub << "]]\n";
        writeTable(os, e, sub);
      }
    }
  }
}

}  // namespace

std::string tomlFloat(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  char buf[400];
  auto fixed = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (fixed.ec != std::errc() || fixed.ptr - buf > 12) fixed = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, fixed.ptr);
  if (s.find_first_of(".eE") == std::string::npos) s += ".0";
  return s;
}

bool parseModel(const std::string& text, const std::string& name, MNode& root, std::string& error) {
  toml::table table;
  try {
    table = toml::parse(text, name);
  } catch (const toml::parse_error& e) {
    error = name + ":" + std::to_string(e.source().begin.line) + ": " + std::string(e.description());
    return false;
  }
  root = MNode{};
  return convert(table, root, error, name);
}

std::string writeModel(const MNode& root, const std::string& header) {
  std::ostringstream os;
  commentLines(os, header);
  if (!header.empty()) os << '\n';
  writeTable(os, root, "");
  return os.str();
}

}  // namespace torvek_model
