#include "run/layout_writer.h"

namespace torvek {

FormattedText formatLayout(std::string_view, std::span<const FieldValue>) { return {}; }
bool OutputChannel::open(const std::string& path) {
  file_.open(path, std::ios::out | std::ios::trunc);
  return file_.is_open();
}
void OutputChannel::openInMemory() { inMemory_ = true; memory_.clear(); }
void OutputChannel::close() { endOpenLine(); if (file_.is_open()) file_.close(); inMemory_ = false; }
void OutputChannel::write(std::string_view layout, std::initializer_list<FieldValue> values) {
  write(layout, std::span<const FieldValue>(values.begin(), values.size()));
}
void OutputChannel::write(std::string_view layout, std::span<const FieldValue> values) { emit(formatLayout(layout, values)); }
void OutputChannel::append(std::string_view text) { openLine_ += text; lineOpen_ = true; }
void OutputChannel::endOpenLine() {}
void OutputChannel::emit(const FormattedText&) {}

}  // namespace torvek
