#include "text/free_record.h"

#include <charconv>
#include <cmath>

namespace torvek {

namespace {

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
        // 17 significant digits: the shortest width that always reads back
        // exactly; the C library's %.16E form, with the letters in capitals
        // (E, INF, NAN), never the host's locale.
        buf[0] = buf[1] = ' ';
        const double x = v.real();
        char* end = std::to_chars(buf + 2, buf + sizeof buf, x, std::chars_format::scientific, 16).ptr;
        if (std::isfinite(x)) {
          buf[2 + (std::signbit(x) ? 1 : 0) + 18] = 'E';  // after d.dddddddddddddddd
        } else {
          for (char* p = buf + 2; p != end; ++p)
            if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
        }
        text.append(buf, end);
        break;
      }
      case FieldValue::Kind::Text:
        text += " '";
        text += v.text();
        text += "'";
        break;
      case FieldValue::Kind::Logical:
        text += v.logical() ? " T" : " F";
        break;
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
  // One line of its own, continuing an open line as a write of "(A)" would.
  thread_local std::string text;
  text.clear();
  appendRecord(text, values);
  channel.append(text);
  channel.endOpenLine();
}

}  // namespace torvek
