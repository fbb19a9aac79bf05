#pragma once
// The wall model as an ordered tree of TOML values, each remembering the line
// it was read from. toml++ parses the file (and gives the positions); the
// tree keeps the writer's order of keys and lets construction stages be laid
// over one another without losing where each value came from.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace torvek_model {

struct MNode {
  enum class Kind { Table, Array, String, Integer, Float, Boolean };
  Kind kind = Kind::Table;
  std::string str;
  int64_t integer = 0;
  double real = 0.0;
  bool boolean = false;
  std::vector<std::pair<std::string, MNode>> items;  // table
  std::vector<MNode> elems;                          // array
  int line = 0;
  std::string comment;  // written after the value (or above a table)

  static MNode table() { return MNode{}; }
  static MNode array() {
    MNode n;
    n.kind = Kind::Array;
    return n;
  }
  static MNode text(std::string s, std::string comment = {}) {
    MNode n;
    n.kind = Kind::String;
    n.str = std::move(s);
    n.comment = std::move(comment);
    return n;
  }
  static MNode number(int64_t v) {
    MNode n;
    n.kind = Kind::Integer;
    n.integer = v;
    return n;
  }
  static MNode number(double v) {
    MNode n;
    n.kind = Kind::Float;
    n.real = v;
    return n;
  }
  static MNode flag(bool v) {
    MNode n;
    n.kind = Kind::Boolean;
    n.boolean = v;
    return n;
  }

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

bool sameValue(const MNode& a, const MNode& b);  // ignores lines and comments

// Parses TOML text; on failure returns false with `error` naming the line.
bool parseModel(const std::string& text, const std::string& name, MNode& root, std::string& error);

// Writes a table as TOML: plain keys first, then sub-tables and arrays of
// tables, in the tree's order.
std::string writeModel(const MNode& root, const std::string& header);

// A double as TOML writes it, with the fewest digits that read back exactly.
std::string tomlFloat(double v);

}  // namespace torvek_model
