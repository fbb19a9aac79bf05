#pragma once
// The wall model as an ordered tree of TOML values, each remembering the line
// it was read from. toml++ parses the file (and gives the positions); the
// tree keeps the writer's order of keys and lets construction stages be laid
// over one another without losing where each value came from.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace torvek_model {

struct MNodeItem;

struct MNode {
  enum class Kind { Table, Array, String, Integer, Float, Boolean };
  Kind kind = Kind::Table;
  std::string str;
  int64_t integer = 0;
  double real = 0.0;
  bool boolean = false;
  std::vector<MNodeItem> items;  // table: its keys and values, in the file's order
  std::vector<MNode> elems;                          // array
  int line = 0;
  std::string comment;  // written after the value (or above a table)

  // (Defined below, where MNode is complete: clang wants the element types
  // of the tree's vectors complete where a value of it is made.)
  static MNode table();
  static MNode array();
  static MNode text(std::string s, std::string comment = {});
  static MNode number(int64_t v);
  static MNode number(double v);
  static MNode flag(bool v);

  bool isTable() const { return kind == Kind::Table; }
  bool isArray() const { return kind == Kind::Array; }
  bool isNumber() const { return kind == Kind::Integer || kind == Kind::Float; }
  double asDouble() const { return kind == Kind::Integer ? static_cast<double>(integer) : real; }

  const MNode* find(const std::string& key) const;
  MNode* find(const std::string& key);
  // Sets `key` (replacing an earlier value, keeping its place).
  MNode& set(const std::string& key, MNode value);
  void erase(const std::string& key);
};

// A key of a table and its value.
struct MNodeItem {
  std::string first;
  MNode second;
  MNodeItem(std::string key, MNode value) : first(std::move(key)), second(std::move(value)) {}
};

inline MNode MNode::table() { return MNode{}; }
inline MNode MNode::array() {
  MNode n;
  n.kind = Kind::Array;
  return n;
}
inline MNode MNode::text(std::string s, std::string comment) {
  MNode n;
  n.kind = Kind::String;
  n.str = std::move(s);
  n.comment = std::move(comment);
  return n;
}
inline MNode MNode::number(int64_t v) {
  MNode n;
  n.kind = Kind::Integer;
  n.integer = v;
  return n;
}
inline MNode MNode::number(double v) {
  MNode n;
  n.kind = Kind::Float;
  n.real = v;
  return n;
}
inline MNode MNode::flag(bool v) {
  MNode n;
  n.kind = Kind::Boolean;
  n.boolean = v;
  return n;
}

bool sameValue(const MNode& a, const MNode& b);  // ignores lines and comments

// The limits of a model file (docs/model-format.md). Far above what any wall
// needs; a file beyond them is refused with the line where it goes beyond,
// before it can exhaust the memory or the stack.
inline constexpr size_t kMaxModelBytes = size_t{16} << 20;  // the whole file
inline constexpr size_t kMaxNesting = 32;       // tables and arrays: header names, key names and brackets
inline constexpr size_t kMaxKeyLength = 256;    // one name of a key or table header
inline constexpr size_t kMaxArrayLength = 10000;  // the values of one array (rows, arrays of tables)

// Parses TOML text; on failure returns false with `error` naming the line.
bool parseModel(const std::string& text, const std::string& name, MNode& root, std::string& error);

// Writes a table as TOML: plain keys first, then sub-tables and arrays of
// tables, in the tree's order.
std::string writeModel(const MNode& root, const std::string& header);

// A double as TOML writes it, with the fewest digits that read back exactly.
std::string tomlFloat(double v);

}  // namespace torvek_model
