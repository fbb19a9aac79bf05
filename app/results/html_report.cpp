/*
 * Writes one self-contained HTML page: a head with the title and the inlined stylesheet, an empty
 * main element, the results JSON in a script of type application/json, then the charting script
 * and the report script, which build the page from that data in the browser. Only the title and
 * the base name go through escapeHtml, while the JSON text goes through writeScriptSafe.
 */
#include "html_report.h"

#include <string>

#include "web_assets.h"

namespace torvek_app {

namespace {

// Replaces the four characters that can end text or a double-quoted attribute; apostrophes pass
// through as they are.
std::string escapeHtml(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// JSON inside a script element: "</" would end the element early. Written
// in runs between the rare "</", the page being mostly this text.
void writeScriptSafe(std::ostream& os, const std::string& s) {
  size_t from = 0;
  // For "a</b" this writes "a", then "<\/", then "b". JSON reads "\/" as "/", so the data parses
  // back unchanged.
  for (size_t at = s.find("</"); at != std::string::npos; at = s.find("</", from)) {
    os.write(s.data() + from, static_cast<std::streamsize>(at - from));
    os << "<\\/";
    from = at + 2;
  }
  os.write(s.data() + from, static_cast<std::streamsize>(s.size() - from));
}

}  // namespace

void writeHtmlReport(std::ostream& os, const RunResults& run, const std::string& text) {
  std::string title = "torvek results";
  // The first problem's title is used when it is not empty; otherwise the fixed title stays.
  if (!run.problems.empty() && !run.problems.front().title.empty()) title = run.problems.front().title;
  os << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
     << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
     << "<meta name=\"generator\" content=\"torvek\">\n"
     << "<title>" << escapeHtml(title) << " \xE2\x80\x94 torvek results</title>\n<style>\n"
     << web::reportCss << "\n</style>\n</head>\n<body>\n"
     << "<noscript><p class=\"noscript\">This report draws its diagrams with JavaScript; the numbers are in "
     << escapeHtml(run.base) << ".json.</p></noscript>\n"
     << "<main id=\"report\"></main>\n"
     << "<script id=\"results-data\" type=\"application/json\">";
  writeScriptSafe(os, text);
  os << "</script>\n"
     << "<script>\n"
     << web::chartJs << "\n</script>\n"
     << "<script>\n"
     << web::reportJs << "\n</script>\n"
     << "</body>\n</html>\n";
}

}  // namespace torvek_app
