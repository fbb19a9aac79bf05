#include "text/free_record.h"

#include <charconv>
#include <cmath>

namespace torvek {

namespace {

// "  " and a real with 17 significant digits: the shortest width that always
// reads back exactly; the C library's %.16E form, with the letters in
// capitals (E, INF, NAN), never the host's locale. At most 27 characters.
size_t realText(char* out, double x) {
  out[0] = out[1] = ' ';
  char* end = std::to_chars(out + 2, out + 40, x, std::chars_format::scientific, 16).ptr;
  if (std::isfinite(x)) {
    out[2 + (std::signbit(x) ? 1 : 0) + 18] = 'E';  // after d.dddddddddddddddd
  } else {
    for (char* p = out + 2; p != end; ++p)
      if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  }
  return static_cast<size_t>(end - out);
}

void appendRecord(std::string& text, std::initializer_list<FieldValue> values) {
  char buf[64];
  for (const FieldValue& v : values) {
    switch (v.kind()) {
      case FieldValue::Kind::Integer: {
        buf[0] = ' ';
        char* end = std::to_chars(buf + 1, buf + sizeof buf, v.integer()).ptr;
        text.append(buf, end);
        break;
      }
      case FieldValue::Kind::Real: {
        const size_t n = realText(buf, v.real());
        text.append(buf, n);
        break;
      }
      case FieldValue::Kind::Text:
        text += " '";
        text += v.text();
        text += "'";
        break;
      case FieldValue::Kind::Logical: text += v.logical() ? " T" : " F"; break;
    }
  }
}

}  // namespace

std::string freeRecordText(std::initializer_list<FieldValue> values) {
  std::string text;
  appendRecord(text, values);
  return text;
}

void writeFreeRecord(OutputChannel& channel, std::initializer_list<FieldValue> values) {
  if (RecordTap* tap = channel.tap()) tap->onRecord(std::span<const FieldValue>(values.begin(), values.size()));
  if (channel.discarding()) return;
  // One line of its own, continuing an open line as a write of "(A)" would.
  // Numbers only (the usual record) are put together on the stack.
  char line[512];
  size_t n = 0;
  bool numbers = values.size() <= 16;
  for (const FieldValue& v : values)
    numbers = numbers && (v.kind() == FieldValue::Kind::Integer || v.kind() == FieldValue::Kind::Real);
  if (numbers) {
    for (const FieldValue& v : values) {
      if (v.kind() == FieldValue::Kind::Integer) {
        line[n++] = ' ';
        n = static_cast<size_t>(std::to_chars(line + n, line + sizeof line, v.integer()).ptr - line);
      } else {
        n += realText(line + n, v.real());
      }
    }
    channel.append(std::string_view(line, n));
  } else {
    std::string text;
    appendRecord(text, values);
    channel.append(text);
  }
  channel.endOpenLine();
}

}  // namespace torvek
