/*
 * Fills in the empty moment-curvature tables of a deck's nonlinear cross sections and reports the
 * key points of every curve. analyseDeck walks each problem's cross sections, builds the fibre
 * section with sectionFromDeck and computes one curve per thrust, collecting SectionTables that
 * point into the DeckSections, so the deck must outlive them. completedDeck then splices the text
 * from tableRecords over the deck's table groups, and completeDeckText does the same for a deck
 * held in memory. sectionsCommand checks the arguments and paths, runs these steps, writes the
 * result through writeDeck and prints either the text report or JSON.
 */
#include "sections_command.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

#include "section_geometry.h"
#include "torvek/input_description.h"

namespace fs = std::filesystem;

namespace torvek_app {

using torvek_sections::KeyPoint;
using torvek_sections::MomentCurvature;

namespace {

// Exit statuses, as for the run: 0 done, 2 usage, 3 input the tables cannot
// be computed from, 4 the file system refused.
constexpr int kExitUsage = 2, kExitInput = 3, kExitFiles = 4;

// A number as the deck gets it: seven significant digits, exponent form,
// independent of any locale.
std::string deckNumber(double v) {
  // Zero, including negative zero since -0.0 == 0.0, is written as "0.0" rather than in exponent
  // form.
  if (v == 0.0) return "0.0";
  char buf[64];
  // Six digits after the point give seven significant digits: 1234.5 becomes "1.234500e+03", and
  // the loop below turns it into "1.234500E+03". std::to_chars ignores the locale.
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 6);
  std::string s(buf, r.ptr);
  for (char& c : s)
    if (c == 'e') c = 'E';
  return s;
}

std::string report(double v) {
  char buf[64];
  // Right-aligned in 12 columns with five significant digits: 1234.5 becomes "  1.2345E+03".
  std::snprintf(buf, sizeof buf, "%12.4E", v);
  return buf;
}

// The report's unit labels of the input description: US customary unless
// the deck says SI, as the engine labels its report.
struct UnitNames {
  std::string force, moment, curvature, rigidity;
};
UnitNames unitNames(int unitsCode) {
  // Any code other than 2 is treated as US customary, so 0 or 3 get the same labels as 1.
  const int code = unitsCode == 2 ? 2 : 1;
  auto label = [code](torvek::QuantityKind q) { return std::string(torvek::quantityDescription(q).report.in(code)); };
  return {label(torvek::QuantityKind::Force), label(torvek::QuantityKind::Moment),
          label(torvek::QuantityKind::Curvature), label(torvek::QuantityKind::Rigidity)};
}

std::string trimmedName(const std::string& s) {
  // Only trailing blanks are removed, and leading blanks are kept; an empty or all-blank name
  // gives an empty string.
  const size_t e = s.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

}  // namespace

// The records come out in this order: "firstInteger count", then for each curve "thrust 0.0", "0
// points" and one "M phi" line per point. For example, two curves of three points each give 1 + 2
// × (2 + 3) = 11 lines.
std::vector<std::string> tableRecords(int firstInteger, const std::vector<MomentCurvature>& curves) {
  std::vector<std::string> out;
  out.push_back(std::to_string(firstInteger) + " " + std::to_string(curves.size()));
  for (const MomentCurvature& c : curves) {
    out.push_back(deckNumber(c.thrust) + " 0.0");
    out.push_back("0 " + std::to_string(c.points.size()));
    for (const auto& p : c.points) out.push_back(deckNumber(p.M) + " " + deckNumber(p.phi));
  }
  return out;
}

std::vector<std::string> completedDeck(const DeckSections& deck, const std::vector<SectionTables>& tables) {
  // Replace groups from the last to the first so earlier line numbers hold.
  std::vector<const SectionTables*> fills;
  for (const SectionTables& t : tables)
    if (t.fill) fills.push_back(&t);
  // Groups are sorted by descending first line. Replacing a later group changes the line count
  // only after it, so the stored line numbers of the earlier groups stay valid.
  std::sort(fills.begin(), fills.end(), [](const SectionTables* a, const SectionTables* b) {
    return a->crossSection->tableFirstLine > b->crossSection->tableFirstLine;
  });
  // The groups are replaced in a copy, so the DeckSections lines are left untouched.
  std::vector<std::string> lines = deck.lines;
  for (const SectionTables* t : fills) {
    const DeckCrossSection& cs = *t->crossSection;
    const auto first = lines.begin() + (cs.tableFirstLine - 1);
    const auto last = lines.begin() + cs.tableLastLine;
    std::vector<std::string> group = tableRecords(cs.firstTableInteger, t->curves);
    lines.erase(first, last);
    // The position is recomputed because erase invalidates `first`. The new group may hold more or
    // fewer lines than the one it replaces.
    lines.insert(lines.begin() + (cs.tableFirstLine - 1), group.begin(), group.end());
  }
  return lines;
}

bool analyseDeck(const DeckSections& deck, const ThrustsFor& thrustsFor, std::vector<SectionTables>& out,
                 std::string& error, bool withKept) {
  for (const DeckProblemSections& prob : deck.problems) {
    for (const DeckCrossSection& dcs : prob.crossSections) {
      // Sections without geometry, such as the user-defined EI type, are neither filled nor
      // reported.
      if (!hasGeometry(dcs)) continue;
      // A set count of 0 marks the table as empty in the deck. Only such sections are written; the
      // others are analysed only for the report.
      const bool fill = dcs.setCount == 0;
      if (!fill && !withKept) continue;
      const std::string where = "problem " + std::to_string(prob.number) + ", cross section " +
                                std::to_string(dcs.number) + " '" + trimmedName(dcs.name) + "'";
      DeckSection ds = sectionFromDeck(dcs, prob.unitsCode);
      if (!ds.ok) {
        if (!fill) continue;  // its table stays; nothing to report
        error = where + ": " + ds.error;
        return false;
      }
      // The thrust list comes from the caller per problem and cross section, and the curves follow
      // its order.
      const std::vector<double> thrusts = thrustsFor(prob.number, dcs.number);
      SectionTables t;
      t.problem = prob.number;
      t.unitsCode = prob.unitsCode;
      // The pointer refers into `deck`, so the entries of `out` are valid only while `deck` lives.
      t.crossSection = &dcs;
      t.summary = ds.summary;
      t.fill = fill;
      bool usable = true;
      for (double P : thrusts) {
        MomentCurvature mc = torvek_sections::momentCurvature(ds.section, P);
        // For a section that keeps its table, a curve that is unsolved or has fewer than three
        // points drops the whole section, including curves already computed at earlier thrusts.
        // The report and JSON read points[1], so each kept curve has at least that point.
        if (!fill && (!mc.solved || mc.points.size() < 3)) {
          usable = false;
          break;
        }
        // For a section that is to be filled, the same failure stops the analysis, and the error
        // names the thrust in the deck's force unit. When the curve gives no note of its own, the
        // message says the curve ends at once.
        if (!mc.solved || mc.points.size() < 3) {
          error = where + ": no moment-curvature relation at the axial thrust " + deckNumber(P) + " " +
                  unitNames(prob.unitsCode).force + " (" + (mc.note.empty() ? "the curve ends at once" : mc.note) + ")";
          return false;
        }
        for (const auto& p : mc.points) {
          // Any non-finite moment or curvature stops the analysis, even in a curve that solved,
          // because it cannot be written as a deck number.
          if (!std::isfinite(p.M) || !std::isfinite(p.phi)) {
            error = where + ": the section's values give no finite moment-curvature relation; check their units";
            return false;
          }
        }
        t.curves.push_back(std::move(mc));
      }
      // `usable` can become false only for a kept section, since a section to fill has already
      // returned on failure.
      if (usable) out.push_back(std::move(t));
    }
  }
  return true;
}

bool completeDeckText(const std::string& text, const ThrustsFor& thrustsFor, std::string& completed,
                      std::string& error) {
  const DeckSections deck = readDeckSectionsText(text);
  if (!deck.readable) {
    error = deck.error;
    return false;
  }
  std::vector<SectionTables> tables;
  // withKept is false, so sections that keep their tables are never analysed and cannot fail this
  // call.
  if (!analyseDeck(deck, thrustsFor, tables, error, false)) return false;
  completed.clear();
  // Every line, including the last, ends with CRLF or LF as the deck did. A deck with nothing to
  // fill comes back line for line.
  for (const std::string& l : completedDeck(deck, tables)) completed += l + (deck.crlf ? "\r\n" : "\n");
  return true;
}

namespace {

void printReport(std::ostream& os, const std::vector<SectionTables>& tables, bool written) {
  for (const SectionTables& t : tables) {
    const UnitNames u = unitNames(t.unitsCode);
    const DeckCrossSection& cs = *t.crossSection;
    os << "PROBLEM " << t.problem << ", CROSS SECTION " << cs.number << ": " << trimmedName(cs.name) << " ("
       << t.summary << ")"
       << (t.fill ? (written ? ", table written" : ", table empty in the deck") : ", table in the deck kept") << "\n";
    os << "       THRUST  KEY POINT            MOMENT    CURVATURE    SECANT EI\n";
    // The unit labels are padded on the left so that each ends at the right edge of its column.
    os << "  " << std::string(11 - std::string(u.force).size(), ' ') << u.force << "  " << std::string(17, ' ')
       << std::string(12 - std::string(u.moment).size(), ' ') << u.moment
       << std::string(13 - std::string(u.curvature).size(), ' ') << u.curvature
       << std::string(13 - std::string(u.rigidity).size(), ' ') << u.rigidity << "\n";
    for (const MomentCurvature& c : t.curves) {
      bool first = true;
      // The thrust is printed on the first row of each curve only; the later rows are blanked with
      // 12 spaces so the rows stay aligned.
      auto line = [&](const char* name, const KeyPoint& kp, double Mshown, double phiShown) {
        os << (first ? report(c.thrust) : std::string(12, ' ')) << "   " << name
           << std::string(17 - std::string(name).size(), ' ');
        first = false;
        // A key point that was not found and has zero curvature prints a dash instead of numbers.
        if (!kp.found && phiShown == 0.0) {
          os << "           -"
             << "\n";
          return;
        }
        // The secant EI is M / phi, shown as 0 when the curvature is not positive. For example, M
        // = 2.0E+05 and phi = 1.0E-04 give 2.0E+09.
        os << report(Mshown) << " " << report(phiShown) << " " << report(phiShown > 0.0 ? Mshown / phiShown : 0.0);
        if (!kp.what.empty()) os << "  " << kp.what;
        os << "\n";
      };
      KeyPoint gross;
      // The gross elastic row is taken from the curve's second point, index 1, and uses an unset
      // KeyPoint, so it has no `what` text.
      line("gross (elastic)", gross, c.points[1].M, c.points[1].phi);
      line("decompression", c.decompression, c.decompression.M, c.decompression.phi);
      line("cracking", c.cracking, c.cracking.M, c.cracking.phi);
      line("first yield", c.firstYield, c.firstYield.M, c.firstYield.phi);
      line("nominal", c.nominal, c.nominal.M, c.nominal.phi);
      line("ultimate", c.ultimate, c.ultimate.M, c.ultimate.phi);
    }
    os << "\n";
  }
}

nlohmann::json keyJson(const KeyPoint& kp) {
  // A key point that was not found becomes JSON null rather than an object.
  if (!kp.found) return nullptr;
  return {{"moment", kp.M}, {"curvature", kp.phi}, {"definedBy", kp.what}};
}

nlohmann::json toJson(const std::vector<SectionTables>& tables, const std::string& input, const std::string& output) {
  nlohmann::json j;
  j["format"] = "torvek-sections";
  j["version"] = "1.0.0";
  j["input"] = input;
  // The output is null when no deck was written, for example with --no-deck or when nothing needed
  // filling.
  j["output"] = output.empty() ? nlohmann::json(nullptr) : nlohmann::json(output);
  j["sections"] = nlohmann::json::array();
  for (const SectionTables& t : tables) {
    const UnitNames u = unitNames(t.unitsCode);
    nlohmann::json s;
    s["problem"] = t.problem;
    s["crossSection"] = t.crossSection->number;
    s["name"] = trimmedName(t.crossSection->name);
    s["type"] = t.crossSection->sectionType;
    s["description"] = t.summary;
    s["tableWritten"] = t.fill;
    s["units"] = {{"force", u.force}, {"moment", u.moment}, {"curvature", u.curvature}, {"rigidity", u.rigidity}};
    s["thrusts"] = nlohmann::json::array();
    for (const MomentCurvature& c : t.curves) {
      nlohmann::json th;
      th["thrust"] = c.thrust;
      // The gross EI is the secant stiffness at the curve's second point, the same point as the
      // report's gross row.
      th["grossEI"] = c.points[1].M / c.points[1].phi;
      th["decompression"] = keyJson(c.decompression);
      th["cracking"] = keyJson(c.cracking);
      th["firstYield"] = keyJson(c.firstYield);
      th["nominal"] = keyJson(c.nominal);
      th["ultimate"] = keyJson(c.ultimate);
      th["endsBecause"] = c.note;
      nlohmann::json pts = nlohmann::json::array();
      for (const auto& p : c.points) pts.push_back({p.phi, p.M});
      th["points"] = pts;  // [curvature, moment]
      s["thrusts"].push_back(th);
    }
    j["sections"].push_back(s);
  }
  return j;
}

// Writes `lines` to `target` through a new file of a private name beside
// it, moved into place only once every byte is written. Without `replace`
// the move is a link that fails when `target` exists (`taken`): of two
// commands writing one new file at once, the later refuses.
bool writeDeck(const fs::path& target, const std::vector<std::string>& lines, bool crlf, bool replace,
               std::string& error, bool& taken) {
  taken = false;
  // The template ".NAME.XXXXXX" sits in the target's directory, so the final link or rename
  // happens within one directory.
  std::string tmpl = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  // mkstemp rewrites the XXXXXX in place, so it needs a writable, NUL-terminated buffer rather
  // than the string's const data.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  const int fd = mkstemp(buf.data());
  if (fd < 0) {
    error = "cannot create a file in " + target.parent_path().string();
    return false;
  }
  ::close(fd);
  const fs::path tmp = buf.data();
  {
    // The temporary file is reopened by name and truncated; mkstemp only reserved the name.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    for (const std::string& l : lines) out << l << (crlf ? "\r\n" : "\n");
    // The stream is flushed before the check, so a failed write shows up in `out`'s state here and
    // not silently in the destructor.
    out.flush();
    if (!out) {
      error = "cannot write " + target.string();
      std::error_code ec;
      fs::remove(tmp, ec);
      return false;
    }
  }
  std::error_code ec;
  if (!replace) {
    const int linked = ::link(tmp.c_str(), target.c_str());
    // errno is saved at once, because fs::remove below may overwrite it.
    const int linkErrno = errno;
    // The temporary name is removed in both cases. After a successful link, the target keeps the
    // file's contents under its own name.
    fs::remove(tmp, ec);
    if (linked == 0) return true;
    taken = linkErrno == EEXIST;
    error = taken ? target.string() + " exists; use --force to replace it or -o for another file"
                  : "cannot write " + target.string() + ": " + std::strerror(linkErrno);
    return false;
  }
  // With --force, rename replaces any existing target in one step, so readers see either the old
  // file or the complete new one.
  fs::rename(tmp, target, ec);
  if (ec) {
    error = "cannot write " + target.string() + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace

int sectionsCommand(int argc, char** argv) {
  CLI::App app{
      "Computes the moment-curvature tables of the nonlinear cross sections of a deck from their geometry\n"
      "(concrete piles and shafts with bars, prestressed piles, cased shafts with embedded steel, steel pipes\n"
      "and shapes) and writes the deck with the tables filled in. Only cross sections whose table in the\n"
      "deck is empty (set count 0) are filled; tables already in the deck and user-defined EI sections are\n"
      "left as they are. The input deck is never changed.",
      "torvek sections"};
  std::string input, output;
  std::vector<double> thrusts;
  bool showReport = false, json = false, force = false, noDeck = false;
  app.add_option("DECK", input, "the input data file")->required();
  app.add_option("-o,--output", output, "the completed deck (default: BASE_sections.dat beside DECK)");
  app.add_option("--thrust", thrusts,
                 "axial thrust of a table set, compression positive, in the deck's force unit (LBS or KN);\n"
                 "repeat for more sets; the first is the set the analysis uses (default: 0)");
  app.add_flag("--report", showReport, "print the key points of every section and thrust");
  app.add_flag("--json", json, "print the key points and the curves as JSON on the standard output");
  app.add_flag("--force", force, "replace the output file when it exists");
  app.add_flag("--no-deck", noDeck, "compute and show the tables without writing a deck");
  app.footer(
      "Key points per thrust: decompression (the tension face back at zero strain, for a section the\n"
      "thrust or prestress compresses), cracking, first yield, nominal (extreme concrete at 0.003) and\n"
      "ultimate (the end of the table). Units: US customary decks give moments in LBS-IN and curvatures\n"
      "in 1/IN; SI decks KN-M and 1/M. See docs/sections.md for the material laws.\n"
      "\n"
      "Exit status: 0 done, 2 usage error or an output that would replace a file, 3 a deck that cannot be\n"
      "read or a section that cannot be analysed, 4 the completed deck could not be written.");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // app.exit prints the help or the parse error. --help gives 0, and every other parse failure
    // maps to the usage status.
    const int code = app.exit(e);
    return code == 0 ? 0 : kExitUsage;
  }
  for (double t : thrusts) {
    if (!std::isfinite(t)) {
      std::cerr << "torvek sections: a thrust must be a finite number\n";
      return kExitUsage;
    }
  }
  // With no --thrust option, a single set at zero thrust is computed.
  if (thrusts.empty()) thrusts.push_back(0.0);
  if (thrusts.size() > 100) {
    std::cerr << "torvek sections: at most 100 thrusts (sets) per cross section\n";
    return kExitUsage;
  }

  std::error_code ec;
  const fs::path inPath = fs::absolute(input, ec);
  if (ec || !fs::is_regular_file(inPath)) {
    std::cerr << "torvek sections: cannot read the input file " << input << "\n";
    return kExitUsage;
  }
  // The default output sits beside the input: /w/wall.dat gives /w/wall_sections.dat.
  fs::path outPath =
      output.empty() ? inPath.parent_path() / (inPath.stem().string() + "_sections.dat") : fs::absolute(output, ec);
  if (!noDeck) {
    // fs::equivalent also catches the input reached through another path, such as a link; the
    // output must not overwrite the deck it was read from.
    if (fs::exists(outPath) && fs::equivalent(outPath, inPath, ec)) {
      std::cerr << "torvek sections: the output " << outPath.string() << " is the input deck; give another with -o\n";
      return kExitUsage;
    }
    // This early check gives a prompt usage error. writeDeck's link still refuses if the file
    // appears later, before the write.
    if (fs::exists(outPath) && !force) {
      std::cerr << "torvek sections: " << outPath.string()
                << " exists; use --force to replace it or -o for another file\n";
      return kExitUsage;
    }
    if (fs::is_directory(outPath)) {
      std::cerr << "torvek sections: " << outPath.string() << " is a directory\n";
      return kExitUsage;
    }
  }

  DeckSections deck = readDeckSections(inPath.string());
  if (!deck.readable) {
    std::cerr << "torvek sections: " << input << ": " << deck.error << "\n";
    return kExitInput;
  }
  std::vector<SectionTables> tables;
  std::string error;
  // The vector overload is called with withKept true, so sections that keep their tables also
  // appear in the report and JSON.
  if (!analyseDeck(deck, thrusts, tables, error)) {
    std::cerr << "torvek sections: " << input << ": " << error << "\n";
    return kExitInput;
  }
  int filled = 0;
  for (const SectionTables& t : tables) filled += t.fill ? 1 : 0;
  std::string written;
  // No deck is written when nothing needed filling, even without --no-deck.
  if (!noDeck && filled > 0) {
    bool taken = false;
    if (!writeDeck(outPath, completedDeck(deck, tables), deck.crlf, force, error, taken)) {
      std::cerr << "torvek sections: " << error << "\n";
      // A target that appeared between the check and the write counts as a usage error, just as if
      // the early check had caught it.
      return taken ? kExitUsage : kExitFiles;
    }
    written = outPath.string();
  }
  // With --json, the JSON replaces both the text report and the summary lines on the standard
  // output.
  if (json) {
    std::cout << toJson(tables, inPath.string(), written).dump(2) << "\n";
  } else {
    if (showReport) printReport(std::cout, tables, !written.empty());
    if (!written.empty()) {
      std::cout << "torvek sections: " << filled << " table" << (filled == 1 ? "" : "s") << " written to " << written
                << "\n";
    } else if (filled == 0) {
      std::cout << "torvek sections: every nonlinear cross section already has its table; no deck written\n";
    }
  }
  return 0;
}

}  // namespace torvek_app
