#include "text/free_record.h"

#include <cstdio>

namespace torvek {

std::string freeRecordText(std::initializer_list<FieldValue> values) {
  std::string text;
  char buf[64];
  for (const FieldValue& v : values) {
    switch (v.kind()) {
      case FieldValue::Kind::Integer:
        std::snprintf(buf, sizeof buf, " %lld", v.integer());
        text += buf;
        break;
      case FieldValue::Kind::Real:
        // 17 significant digits: the shortest width that always reads back exactly.
        std::snprintf(buf, sizeof buf, "  %.16E", v.real());
        text += buf;
        break;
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
  return text;
}

void writeFreeRecord(OutputChannel& channel, std::initializer_list<FieldValue> values) {
  channel.write("(A)", {freeRecordText(values)});
}

}  // namespace torvek
