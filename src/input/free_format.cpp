#include "input/free_format.h"

namespace torvek {

bool LineSource::open(const std::string& path) {
  file_.open(path);
  open_ = file_.is_open();
  name_ = path;
  lineNumber_ = 0;
  return open_;
}
void LineSource::openText(std::string text) { text_ = std::move(text); textPos_ = 0; inMemory_ = open_ = true; lineNumber_ = 0; }
void LineSource::close() { if (file_.is_open()) file_.close(); open_ = inMemory_ = false; }
bool LineSource::nextLine(std::string&) { return false; }
void readFree(LineSource&, std::string_view, std::span<const FreeTarget>) {}
std::string readFixedText(LineSource&, std::string_view, size_t width) { return std::string(width, ' '); }

}  // namespace torvek
