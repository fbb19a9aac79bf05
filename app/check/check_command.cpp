/*
 * Implements the check command. The command reads a deck into a DeckListing and shows it either as
 * text or as JSON. Both forms share the same pieces: shownValue's trimming of text, a per-problem
 * units lookup through fieldUnit, deckWarnings for the warnings, and runPlan for one paragraph per
 * problem describing what a run would do. runCheckCommand parses the arguments, probes that the
 * file opens, and maps the outcome to exit status 0, 2 or 3. runWarnings and printRunWarnings
 * reuse the same warnings after a real run, with that run's results passed in.
 */
#include "check_command.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "deck_warnings.h"

namespace torvek_app {

using torvek::CatalogueField;
using torvek::FieldKind;

namespace {

constexpr const char* kReferenceHint = "The input records, fields and units: docs/input-reference.md";

// The selector is DeckProblem::unitsSelector: 1 for US customary, 2 for SI, 0 for a units code
// that was neither 1 nor 2.
std::string unitsName(int selector) {
  if (selector == 1) return "US customary (in, lb; section and support depths in ft)";
  if (selector == 2) return "SI (m, kN; moments of inertia in mm^4, surcharge distances in mm)";
  return "no unit system (units code neither 1 nor 2)";
}

// Codes 0 to 6 have their own text; any other value, negative ones included, gets the default
// wording.
std::string earthPressureText(int ep) {
  switch (ep) {
    case 0: return "no earth pressure";
    case 1: return "a specified earth-pressure table from the deck";
    case 2: return "generated earth pressure, triangular (Rankine) distribution";
    case 3: return "generated earth pressure, trapezoidal diagram for anchored walls (FHWA)";
    case 4: return "earth pressure from soil movement (springs above the excavation)";
    case 5: return "generated earth pressure, trapezoidal diagram for anchored walls in a uniform clay layer";
    case 6: return "generated earth pressure, trapezoidal diagram for anchored walls (Terzaghi and Peck)";
    default: return "earth-pressure option " + std::to_string(ep) + " (treated as generated)";
  }
}

// Only exactly 1 takes the singular; 0 and negative counts take the plural, so plural(0, "strut",
// "struts") gives "0 struts".
std::string plural(long long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// %.10g keeps up to ten significant digits and drops trailing zeros, so 12.5 prints as "12.5" and
// 0.000000000001 as "1e-12".
std::string shownValue(const DeckValue& v) {
  switch (v.kind) {
    case FieldKind::Integer: return std::to_string(v.integer);
    case FieldKind::Real: {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.10g", v.real);
      return buf;
    }
    case FieldKind::Text: {
      // The title is kept blank-padded; show what was typed.
      const size_t end = v.text.find_last_not_of(' ');
      return "'" + (end == std::string::npos ? std::string() : v.text.substr(0, end + 1)) + "'";
    }
  }
  // Reached only when kind holds a value outside the three enumerators.
  return "";
}

// Each problem gets exactly one paragraph, in listing order, so entry i of the result belongs to
// deck.problems[i]; deckJson pairs them by that index. A problem without a control record gets
// only its heading line.
std::vector<std::string> runPlan(const DeckListing& deck) {
  std::vector<std::string> plan;
  for (const DeckProblem& prob : deck.problems) {
    const int p = prob.number;
    const DeckRecord* ctl = deck.first(p, "control");
    const DeckRecord* geo = deck.first(p, "geometry");
    std::ostringstream os;
    os << "Problem " << p << ": " << prob.title << "\n";
    if (ctl == nullptr) {
      plan.push_back(os.str());
      continue;
    }
    os << "  units: " << unitsName(prob.unitsSelector) << "\n";
    // The sign and size of the stage option choose the wording. 0 is a single problem, 1 is a
    // short-term and long-term pair, a negative value means carried stages, and a value above 1
    // means independent construction stages. For example, stage -3 on problem 2 reads "carried
    // construction stage 2 of 3".
    const int stage = static_cast<int>(ctl->number("stageOption"));
    if (stage == 0) {
      os << "  a single problem (stage option 0)\n";
    } else if (stage == 1) {
      // With option 1, problem 1 is the short-term case and every later problem is the long-term
      // case.
      os << "  "
         << (p == 1 ? "the short-term case of a short-term and long-term pair"
                    : "the long-term case of a short-term and long-term pair")
         << " (stage option 1)\n";
    } else if (stage < 0) {
      os << "  carried construction stage " << p << " of " << -stage << " (stage option " << stage
         << "): starts from the wall the stage before left\n";
    } else {
      os << "  construction stage " << p << " of " << stage << " (stage option " << stage << ")\n";
    }
    if (geo != nullptr) {
      const double n = geo->number("numIncrements"), h = geo->number("incrementLength");
      // Unit label for the wall's lengths; it is empty when the units code was neither 1 nor 2.
      const char* len = prob.unitsSelector == 1 ? " in" : prob.unitsSelector == 2 ? " m" : "";
      // The wall length is n times h; for example, 40 increments of 6 in give 240 in.
      os << "  wall: " << n << " increments of " << h << len << " = " << n * h << len << "; excavation depth "
         << geo->number("excavationDepth") << len << "\n";
      const int iters = static_cast<int>(geo->number("maxIterations"));
      // An echo-only deck names the negative iteration limit when there is one, and otherwise the
      // specified-points count: these are the two ways readProblem ends early. The paragraph stops
      // here, so earth pressure and supports are not described.
      if (prob.endsAfterEcho) {
        os << "  the deck stops the run after its echo by its own request: "
           << (iters < 0 ? "the maximum number of iterations is " + std::to_string(iters)
                         : "the count of specified deflections and slopes is " +
                               std::to_string(static_cast<long long>(ctl->number("numSpecifiedPoints"))))
           << ", so the run echoes the input up to the wall geometry and ends (END OF ANALYSIS) without analysis "
              "and without a message; nothing after it is read\n";
        plan.push_back(os.str());
        continue;
      }
      // No solution line is printed for zero or negative iteration limits.
      if (iters > 0) {
        os << "  solution: up to " << iters << " iterations, closure tolerance " << geo->number("closureTolerance")
           << len << ", stops as failed beyond a deflection of " << geo->number("maxAllowableDeflection") << len
           << "\n";
      }
    }
    const int ep = static_cast<int>(ctl->number("earthPressureOption"));
    const int py = static_cast<int>(ctl->number("pyCurveOption"));
    const int nu = static_cast<int>(ctl->number("numUserPyCurves"));
    os << "  earth pressure: " << earthPressureText(ep) << "\n";
    const auto layers = deck.find(p, "soilLayer");
    const auto surcharges = deck.find(p, "surcharge");
    // The wall record, its surcharges and its soil layers are read only under these options, the
    // same test readRecordsAfterSections applies.
    if (ep >= 2 || py == 2) {
      os << "  wall record, " << plural(static_cast<long long>(surcharges.size()), "surcharge", "surcharges") << ", "
         << plural(static_cast<long long>(layers.size()), "soil layer", "soil layers") << " read\n";
    }
    if (py == 2) {
      const DeckRecord* s0 = deck.first(p, "soilCount");
      // Loading type 0 is shown as cyclic; any other value, or no soil count record at all, is
      // shown as static.
      const bool cyclic = s0 != nullptr && s0->number("loadingType") == 0;
      os << "  p-y curves: generated from the soil layers below the excavation (" << (cyclic ? "cyclic" : "static")
         << " loading)";
      // Under earth-pressure option 4 the user curves are not handed to the generator, so they are
      // left out of the sentence.
      if (nu > 0 && ep != 4) os << ", with " << plural(nu, "user curve", "user curves") << " first";
      os << "\n";
    } else if (py < 2 && nu > 0) {
      os << "  p-y curves: " << plural(nu, "user curve", "user curves") << " from the deck\n";
    } else {
      os << "  p-y curves: none\n";
    }
    const long long tb = static_cast<long long>(ctl->number("numTieBacks"));
    const long long st = static_cast<long long>(ctl->number("numStruts"));
    if (tb > 0 || st > 0) {
      os << "  supports: " << plural(tb, "tie-back", "tie-backs") << ", " << plural(st, "strut", "struts");
      // walesSupport 1 means simply supported; any other value is shown as continuous.
      if (ctl->number("walesOption") > 0)
        os << ", wales " << (ctl->number("walesSupport") == 1 ? "simply supported" : "continuous");
      if (ctl->number("hingeOption") == 1) os << ", zero moment at every tie-back but the top one";
      os << "\n";
    }
    if (prob.continuationRead) {
      const int code = prob.continuationCode;
      // The run ends when the code is 0 or equals the stage option, the same test readProblem uses
      // to stop reading.
      if (code == 0 || code == prob.stageOption) {
        os << "  continuation code " << code << ": the run ends after this problem\n";
      } else {
        os << "  continuation code " << code << ": another problem follows"
           << (code == 9 ? " (its results block is marked 2)" : "") << "\n";
      }
    }
    plan.push_back(os.str());
  }
  return plan;
}

// Records are listed in reading order, and a problem heading is written each time the problem
// number changes. Each field's unit follows its problem's unit selector; a record whose problem
// lies outside 1 to problems.size() shows no units.
void printDeckText(std::ostream& os, const std::string& deckName, const DeckListing& deck) {
  os << "Deck: " << deckName << "\n";
  int problem = 0;
  for (const DeckRecord& r : deck.records) {
    if (r.problem != problem) {
      problem = r.problem;
      os << "\nProblem " << problem << "\n";
    }
    const int units = problem >= 1 && problem <= static_cast<int>(deck.problems.size())
                          ? deck.problems[static_cast<size_t>(problem - 1)].unitsSelector
                          : 0;
    os << "  line " << r.firstLine;
    if (r.lastLine != r.firstLine) os << "-" << r.lastLine;
    os << "  " << r.group;
    if (r.record != nullptr) os << " -- " << r.record->title;
    if (r.slash) os << " (ended by /)";
    os << "\n";
    for (size_t i = 0; i < r.values.size(); ++i) {
      // Values beyond the catalogue's field list, and values of a group the catalogue lacks, are
      // named by their position, such as "value 3".
      const CatalogueField* f = r.record != nullptr && i < r.record->fields.size() ? &r.record->fields[i] : nullptr;
      std::string name = f != nullptr ? std::string(f->name) : "value " + std::to_string(i + 1);
      std::string value = shownValue(r.values[i]);
      std::string unit = f != nullptr ? std::string(torvek::fieldUnit(*f, units)) : "";
      char line[256];
      // The columns are 24, 16 and 10 wide; a longer name or value pushes the later columns right,
      // and the whole line is cut at 255 characters.
      std::snprintf(line, sizeof line, "      %-24s %-16s %-10s", name.c_str(), value.c_str(), unit.c_str());
      std::string text = line;
      if (f != nullptr && f->carried) text += " (carried: read, not used)";
      if (!r.values[i].given) text += " (no value given: keeps the earlier value)";
      while (!text.empty() && text.back() == ' ') text.pop_back();
      os << text << "\n";
    }
  }
  os << "\n";
  const auto warnings = deckWarnings(deck);
  if (warnings.empty()) {
    os << "No warnings.\n";
  } else {
    os << "Warnings:\n";
    for (const auto& w : warnings) os << "  " << formatWarning(w) << "\n";
  }
  os << "\nWhat the run would do:\n";
  for (const std::string& para : runPlan(deck)) os << para;
  // The warnings and the plan above are printed for an unreadable deck too, covering the records
  // read before the stop.
  if (!deck.readable) os << "\nThe run would stop here: " << deck.error << "\n";
}

// Carries the same content as printDeckText, but keeps numbers as JSON numbers. The error and
// errorLine keys appear only for an unreadable deck.
std::string deckJson(const std::string& deckName, const DeckListing& deck) {
  using nlohmann::json;
  json j;
  j["deck"] = deckName;
  j["readable"] = deck.readable;
  if (!deck.readable) {
    j["error"] = deck.error;
    j["errorLine"] = deck.errorLine;
  }
  j["records"] = json::array();
  for (const DeckRecord& r : deck.records) {
    // Same units lookup as printDeckText: problems outside the listed range get selector 0.
    const int units = r.problem >= 1 && r.problem <= static_cast<int>(deck.problems.size())
                          ? deck.problems[static_cast<size_t>(r.problem - 1)].unitsSelector
                          : 0;
    json rec;
    rec["problem"] = r.problem;
    rec["line"] = r.firstLine;
    rec["lastLine"] = r.lastLine;
    rec["group"] = r.group;
    rec["id"] = r.record != nullptr ? std::string(r.record->id) : std::string();
    rec["title"] = r.record != nullptr ? std::string(r.record->title) : std::string();
    rec["slash"] = r.slash;
    rec["fields"] = json::array();
    for (size_t i = 0; i < r.values.size(); ++i) {
      const CatalogueField* f = r.record != nullptr && i < r.record->fields.size() ? &r.record->fields[i] : nullptr;
      json fj;
      fj["name"] = f != nullptr ? std::string(f->name) : "value " + std::to_string(i + 1);
      const DeckValue& v = r.values[i];
      // Integers and reals stay JSON numbers; text loses its trailing blanks as in shownValue, but
      // gets no quotes.
      if (v.kind == FieldKind::Integer) {
        fj["value"] = v.integer;
      } else if (v.kind == FieldKind::Real) {
        fj["value"] = v.real;
      } else {
        const size_t end = v.text.find_last_not_of(' ');
        fj["value"] = end == std::string::npos ? std::string() : v.text.substr(0, end + 1);
      }
      fj["unit"] = f != nullptr ? std::string(torvek::fieldUnit(*f, units)) : std::string();
      fj["carried"] = f != nullptr && f->carried;
      fj["given"] = v.given;
      rec["fields"].push_back(fj);
    }
    j["records"].push_back(rec);
  }
  j["warnings"] = json::array();
  for (const auto& w : deckWarnings(deck)) {
    j["warnings"].push_back({{"problem", w.problem},
                             {"group", w.group},
                             {"line", w.line},
                             {"field", w.field},
                             {"code", w.code},
                             {"message", w.message}});
  }
  j["problems"] = json::array();
  const auto plan = runPlan(deck);
  // The loop runs over the problems rather than the plan, and an index with no paragraph gets an
  // empty plan string.
  for (size_t i = 0; i < deck.problems.size(); ++i) {
    const DeckProblem& p = deck.problems[i];
    json pj{{"number", p.number}, {"title", p.title}, {"unitsCode", p.unitsCode}, {"stageOption", p.stageOption}};
    // The continuationCode key is present only when the code was read.
    if (p.continuationRead) pj["continuationCode"] = p.continuationCode;
    pj["plan"] = i < plan.size() ? plan[i] : std::string();
    j["problems"].push_back(pj);
  }
  // A deck may hold bytes that are not UTF-8 (a title typed in Latin-1):
  // they are shown as U+FFFD rather than stopping the listing.
  return j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// Exit status is 0 for a readable deck, 2 for bad arguments or a file that will not open, and 3
// when reading stopped with an error.
int runCheckCommand(int argc, char** argv) {
  CLI::App app{std::string("torvek check: reads an input data file as a run would, without analysing it, and lists "
                           "every record and field read (line, name, value, unit), the warnings for likely "
                           "mistakes, and what the run would do.\n") +
                   kReferenceHint,
               "torvek check"};
  std::string deckPath;
  bool json = false;
  app.add_option("DECK", deckPath, "the input data file")->required();
  app.add_flag("--json", json, "print the same as JSON");
  app.footer(std::string("Exit status: 0 when the deck is readable, 3 when the run would stop on it (its message "
                         "is printed), 2 for a usage error.\n") +
             kReferenceHint);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11's exit prints the help or the parse error and returns 0 for a help request; any other
    // parse failure becomes 2.
    const int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }
  // Opening the file here separates a path that cannot be read (exit 2) from a deck the run would
  // stop on (exit 3).
  std::ifstream probe(deckPath);
  if (!probe) {
    std::cerr << "torvek check: cannot read the input file " << deckPath << "\n";
    return 2;
  }
  probe.close();
  const DeckListing deck = listDeck(deckPath);
  if (json) {
    std::cout << deckJson(deckPath, deck);
  } else {
    printDeckText(std::cout, deckPath, deck);
  }
  // The listing goes to stdout and the stop message to stderr, so the text or JSON output stays
  // whole.
  if (!deck.readable) {
    std::cerr << deck.error << "\n";
    return 3;
  }
  return 0;
}

// Passing the run lets the active-pressure check judge the pressures the run generated instead of
// estimating them from the soil records.
std::vector<std::string> runWarnings(const DeckListing& deck, const RunResults& run) {
  std::vector<std::string> words;
  for (const auto& w : deckWarnings(deck, &run)) words.push_back(formatWarning(w));
  return words;
}

void printRunWarnings(std::ostream& os, const std::filesystem::path& deckPath,
                      const std::vector<std::string>& warnings) {
  if (warnings.empty()) return;
  // Only the deck's file name goes into the hint, not its directory.
  os << "\nWarnings (torvek check " << deckPath.filename().string() << " lists the deck):\n";
  for (const auto& w : warnings) os << "  " << w << "\n";
}

}  // namespace torvek_app
