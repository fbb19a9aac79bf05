/*
 * Reads a wall model's TOML text into an MNode tree and writes such a tree back out as TOML.
 * parseModel rejects oversized text first, then LimitScan walks the raw text counting key names
 * and bracket depth, so over-deep nesting fails with a message before toml++ parses it. convert
 * then copies the toml++ table into MNodes and restores the file's order by source line.
 * writeModel prints the header as comment lines, then writeTable writes each table's plain keys
 * before its subtables and arrays of tables, recursing with a dotted path. A table's items are a
 * vector of key/value pairs searched linearly, so keys keep their insertion order.
 */
#include "model_tree.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

#include <toml++/toml.h>

namespace torvek_model {

// Linear search that returns the first item with this key, or null when the table has none.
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

// An existing key is replaced in place and keeps its position; a new key goes to the end. The
// returned reference lives in a vector, so a later insertion into the same table can invalidate
// it.
MNode& MNode::set(const std::string& key, MNode value) {
  if (MNode* existing = find(key)) {
    *existing = std::move(value);
    return *existing;
  }
  items.emplace_back(key, std::move(value));
  return items.back().second;
}

// Removes only the first item with the key; a missing key is a no-op.
void MNode::erase(const std::string& key) {
  for (auto it = items.begin(); it != items.end(); ++it) {
    if (it->first == key) {
      items.erase(it);
      return;
    }
  }
}

// Compares kind and value recursively; the line and comment are ignored, so the same value read
// from different places still matches.
bool sameValue(const MNode& a, const MNode& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case MNode::Kind::String: return a.str == b.str;
    case MNode::Kind::Integer: return a.integer == b.integer;
    // Two NaNs count as equal, so an unchanged NaN is not taken for a difference; 0.0 and -0.0
    // also match through ==.
    case MNode::Kind::Float: return a.real == b.real || (std::isnan(a.real) && std::isnan(b.real));
    case MNode::Kind::Boolean: return a.boolean == b.boolean;
    case MNode::Kind::Array:
      if (a.elems.size() != b.elems.size()) return false;
      for (size_t k = 0; k < a.elems.size(); ++k)
        if (!sameValue(a.elems[k], b.elems[k])) return false;
      return true;
    case MNode::Kind::Table:
      // Tables match regardless of key order: equal sizes, and every key of a found in b with the
      // same value.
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

// The limits of a model file, checked on the text before toml++ reads it.
// toml++ builds a table for every name of a table header or dotted key and
// frees them recursively: a header thousands of names deep exhausts the stack
// before any message could be given. A wall model needs a handful of levels;
// these limits leave room for any model and none for a crash.
class LimitScan {
 public:
  LimitScan(const std::string& text, const std::string& name) : t_(text), name_(name) {}

  // Reads statement by statement until the text ends or the first error; fail keeps only that
  // first message.
  bool run(std::string& error) {
    while (i_ < t_.size() && error_.empty()) statement();
    error = error_;
    return error_.empty();
  }

 private:
  bool at(char c, size_t ahead = 0) const { return i_ + ahead < t_.size() && t_[i_ + ahead] == c; }
  void newline() { ++line_; }

  void fail(const std::string& what) {
    if (error_.empty()) error_ = name_ + ":" + std::to_string(line_) + ": " + what;
  }

  void skipBlanks() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\r')) ++i_;
  }

  void skipComment() {
    while (i_ < t_.size() && t_[i_] != '\n') ++i_;
  }

  // A quoted string at i_ (basic or literal, one line or several); returns
  // its length in bytes.
  size_t quoted() {
    const char q = t_[i_];
    // Three equal quotes open a multi-line string. An escape counts as two bytes of length.
    const bool multi = at(q, 1) && at(q, 2);
    i_ += multi ? 3 : 1;
    size_t length = 0;
    while (i_ < t_.size()) {
      const char c = t_[i_];
      if (c == '\n') {
        // The newline is left unconsumed, so the caller still counts that line.
        if (!multi) return length;  // an unclosed string: toml++ says so
        newline();
      }
      // In basic strings a backslash skips the next byte, so an escaped quote does not close the
      // string and a line-ending backslash still counts its newline.
      if (c == '\\' && q == '"') {
        if (i_ + 1 < t_.size() && t_[i_ + 1] == '\n') newline();
        i_ += 2;
        length += 2;
        continue;
      }
      if (c == q && (!multi || (at(q, 1) && at(q, 2)))) {
        i_ += multi ? 3 : 1;
        while (multi && at(q)) ++i_;  // up to two quotes may close the content
        return length;
      }
      ++i_;
      ++length;
    }
    return length;
  }

  static bool bareKeyChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
  }

  // A key (dotted or not) at i_; returns its number of names, each name
  // checked for its length.
  size_t key() {
    // Counts the dotted names: a."b".c gives 3. Each name's length is checked against
    // kMaxKeyLength.
    size_t names = 0;
    for (;;) {
      skipBlanks();
      size_t length = 0;
      if (at('"') || at('\'')) {
        length = quoted();
      } else {
        const size_t start = i_;
        while (i_ < t_.size() && bareKeyChar(t_[i_])) ++i_;
        length = i_ - start;
        // Returns the names counted so far, so a trailing dot or a non-key character stops the
        // count without an error.
        if (length == 0) return names;  // not a key: toml++ says what is wrong
      }
      ++names;
      if (length > kMaxKeyLength)
        fail("a key of " + std::to_string(length) + " characters; a key of a model has at most " +
             std::to_string(kMaxKeyLength));
      skipBlanks();
      if (!at('.')) return names;
      ++i_;
    }
  }

  void depth(size_t levels, const char* what) {
    if (levels > kMaxNesting)
      fail(std::string(what) + " nests " + std::to_string(levels) + " levels deep; a model nests at most " +
           std::to_string(kMaxNesting) + " levels of tables and arrays");
  }

  // One line's statement: a table header, a key and its value, or nothing.
  void statement() {
    skipBlanks();
    if (i_ >= t_.size()) return;
    const char c = t_[i_];
    if (c == '\n') {
      ++i_;
      newline();
      return;
    }
    if (c == '#') return skipComment();
    // Both [ and [[ headers set header_ to their name count; [stage.wall] gives 2, and that count
    // stays in force for the keys that follow.
    if (c == '[') {
      ++i_;
      if (at('[')) ++i_;
      header_ = key();
      depth(header_, "the table header");
      skipComment();  // the closing brackets and any comment
      return;
    }
    const size_t start = i_;
    const size_t names = key();
    // A key's depth includes the header's names: under [a.b], c.d = 1 nests 4 levels.
    depth(header_ + names, "the key");
    skipBlanks();
    // i_ == start means nothing was read as a key; the rest of the line is skipped.
    if (!at('=') || i_ == start) return skipComment();  // not a key: toml++ says what is wrong
    ++i_;
    value(header_ + names);
  }

  // The value after `=`, to the end of its line or of its last bracket.
  void value(size_t base) {
    // Open brackets carry the value across lines, so a multi-line array is read to its last
    // bracket. Under [a], x = [[1]] has base 2 and reaches depth 4 at the second bracket.
    std::vector<char> open;  // the brackets and braces not yet closed
    bool keyNext = false;     // in an inline table, after { or ,
    while (i_ < t_.size() && error_.empty()) {
      skipBlanks();
      if (i_ >= t_.size()) return;
      const char c = t_[i_];
      if (c == '\n') {
        ++i_;
        newline();
        if (open.empty()) return;
        continue;
      }
      if (c == '#') {
        skipComment();
        continue;
      }
      if (keyNext && c != '}') {
        const size_t start = i_;
        const size_t names = key();
        // A dotted key inside an inline table adds its names, less one, to the current depth: at
        // top level, x = { y.z = 1 } checks 1 + 1 + 2 - 1 = 3.
        if (names > 0) depth(base + open.size() + names - 1, "the key");
        keyNext = false;
        // Advances past a byte that no key consumed, so the loop cannot stall.
        if (i_ == start) ++i_;
        continue;
      }
      if (c == '"' || c == '\'') {
        quoted();
        continue;
      }
      ++i_;
      if (c == '[' || c == '{') {
        open.push_back(c);
        depth(base + open.size(), "the value");
        keyNext = c == '{';
      } else if (c == ']' || c == '}') {
        // A closing bracket with nothing open is ignored here.
        if (!open.empty()) open.pop_back();
        if (open.empty()) {
          // Closing the outermost bracket ends the value. The rest of the line is skipped, but the
          // newline is left for statement to count.
          skipComment();
          return;
        }
      } else if (c == ',') {
        keyNext = !open.empty() && open.back() == '{';
      }
    }
  }

  const std::string& t_;
  const std::string& name_;
  size_t i_ = 0;
  int line_ = 1;
  size_t header_ = 0;  // names of the table header in force
  std::string error_;
};

bool convert(const toml::node& n, MNode& out, std::string& error, const std::string& name) {
  // Every node records the line where it begins, for messages and for the sort below.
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
    // The length is checked before any element is converted, so an oversized array fails without
    // building its children.
    if (a->size() > kMaxArrayLength) {
      error = name + ":" + std::to_string(out.line) + ": an array of " + std::to_string(a->size()) +
              " values; an array of a model holds at most " + std::to_string(kMaxArrayLength);
      return false;
    }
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
    // Only strings, integers, floats and booleans convert; any other value (dates and times) fails
    // the whole conversion.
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
  // An empty key is not bare, so it is written quoted as "".
  if (k.empty()) return false;
  for (char c : k)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  return true;
}

std::string keyText(const std::string& k) { return bareKey(k) ? k : quoted(k); }

// Writes a value on one line. Element and item comments are dropped; a table {a=1} becomes "{ a =
// 1 }" and an empty table "{}".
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
  // An empty array is not an array of tables, so writeTable writes it inline as [].
  if (!n.isArray() || n.elems.empty()) return false;
  for (const MNode& e : n.elems)
    if (!e.isTable()) return false;
  return true;
}

// Each line of a multi-line comment gets its own "# " prefix.
void commentLines(std::ostringstream& os, const std::string& comment) {
  if (comment.empty()) return;
  std::istringstream in(comment);
  std::string line;
  while (std::getline(in, line)) os << "# " << line << '\n';
}

// Two passes: in TOML the keys after a header belong to that table, so all plain keys must come
// before the first subtable or [[...]] header.
void writeTable(std::ostringstream& os, const MNode& t, const std::string& path) {
  for (const auto& [k, v] : t.items) {
    if (v.isTable() || isArrayOfTables(v)) continue;
    // An array whose first element is an array is written one row per line, with each row's
    // comment after it.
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
  // The buffer is large enough for the longest fixed form of a finite double.
  char buf[400];
  auto fixed = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  // Fixed notation is kept up to 12 characters; otherwise the shortest form is used, so 1e20 is
  // written as 1e+20 rather than as 21 digits.
  if (fixed.ec != std::errc() || fixed.ptr - buf > 12) fixed = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, fixed.ptr);
  // Integral values get ".0" so they read back as floats: 2.0 prints as "2" and becomes "2.0".
  if (s.find_first_of(".eE") == std::string::npos) s += ".0";
  return s;
}

bool parseModel(const std::string& text, const std::string& name, MNode& root, std::string& error) {
  // Checked in order: size, then LimitScan, then toml++; each later step relies on the ones before
  // it having passed.
  if (text.size() > kMaxModelBytes) {
    error = name + ": the file holds more than the " + std::to_string(kMaxModelBytes) +
            " bytes (16 MiB) a model may hold";
    return false;
  }
  if (!LimitScan(text, name).run(error)) return false;
  toml::table table;
  try {
    table = toml::parse(text, name);
  } catch (const toml::parse_error& e) {
    error = name + ":" + std::to_string(e.source().begin.line) + ": " + std::string(e.description());
    return false;
  }
  // The root is reset so that items from an earlier use are not mixed into the new tree.
  root = MNode{};
  return convert(table, root, error, name);
}

std::string writeModel(const MNode& root, const std::string& header) {
  std::ostringstream os;
  commentLines(os, header);
  // A blank line separates the header comment from the first key.
  if (!header.empty()) os << '\n';
  writeTable(os, root, "");
  return os.str();
}

}  // namespace torvek_model
