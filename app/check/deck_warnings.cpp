/*
 * Produces the likely-mistake warnings for a DeckListing. deckWarnings runs a Collector over each
 * problem, then over the deck as a whole. For each problem with a control record, a ProblemChecks
 * object holds the wall's numbers and calls its checks in record order, each adding DeckWarning
 * entries to the shared output vector. Most checks compare a value with the range expected in the
 * problem's unit system and name the unit it seems to be in. The active-pressure check uses a
 * run's pressure rows when they are given, and otherwise a numerical Rankine estimate from the
 * soil records.
 */
#include "deck_warnings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string_view>

#include "text_util.h"

namespace torvek_app {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Six significant digits: 0.1234567 prints as "0.123457", 1728 as "1728".
std::string num(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

// A value the warning works out rather than one the deck gives: four
// significant digits say all it can tell.
std::string estimate(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.4g", v);
  return buf;
}

// The first item of an annotation: a number (as the free-format reader would
// take one) means values were left over, a word means a remark.
bool startsWithNumber(const std::string& text) {
  // One leading comma, one sign and one decimal point may come before the digit: "-.5" and ", 3"
  // count as numbers, while "E50", "." and "+" do not.
  std::string t = trimmed(text, " \t");
  if (!t.empty() && t[0] == ',') t = trimmed(t.substr(1), " \t");
  if (t.empty()) return false;
  size_t i = 0;
  if (t[i] == '+' || t[i] == '-') ++i;
  if (i < t.size() && t[i] == '.') ++i;
  return i < t.size() && t[i] >= '0' && t[i] <= '9';
}

// The Rankine active pressure over the retained height estimated from the
// soil records: total unit weights, values linear within a layer.
struct RetainedPressure {
  bool valid = false;
  bool water = false;             // water pressure loads the wall above H
  bool coefficientGiven = false;  // an optional active coefficient is given above H
  double withCohesion = 0.0;      // integral of max(0, Ka sv - 2c sqrt(Ka)) over 0..H, per unit width
  double withoutCohesion = 0.0;   // integral of Ka sv over 0..H, per unit width
  double fourC = 0.0;             // 4c at mid-height
  double weight = 0.0;            // gamma x H (+ q)
};

// The result stays invalid when the wall record or the soil layers are missing, when the counts of
// layer, top and bottom records differ, or when some depth from 0 to H lies in no layer. The
// integral uses 400 equal steps, each evaluated at its lower end. For example, H = 240 gives steps
// of 0.6, evaluated at 0.6, 1.2 and so on down to 240.
RetainedPressure retainedPressure(const DeckListing& deck, int p, double H) {
  RetainedPressure out;
  const DeckRecord* wall = deck.first(p, "wall");
  const auto layers = deck.find(p, "soilLayer");
  const auto tops = deck.find(p, "soilTop");
  const auto bottoms = deck.find(p, "soilBottom");
  if (wall == nullptr || layers.empty() || tops.size() != layers.size() || bottoms.size() != layers.size()) return out;
  const DeckRecord* sp = deck.first(p, "surface");
  // sv starts from the uniform surface pressure, so the surcharge is in every stress below.
  const double q = sp != nullptr ? sp->number("uniformSurfacePressure") : 0.0;
  // Water pressure loads the wall where a drained layer (sand, silt) lies
  // below the backfill water table within the retained height; clays are
  // taken undrained, their water inside the total stress.
  const double zw = wall->number("waterDepthBackfill");
  for (size_t i = 0; i < layers.size(); ++i) {
    const int type = static_cast<int>(layers[i]->number("soilType"));
    // A layer counts when it is of type 4 or 5, the water table lies above H, and the layer
    // reaches below the water table while starting above H.
    if ((type == 4 || type == 5) && zw < H && layers[i]->number("xBottom") > zw && layers[i]->number("xTop") < H)
      out.water = true;
  }
  for (size_t i = 0; i < layers.size(); ++i) {
    const int type = static_cast<int>(layers[i]->number("soilType"));
    // A positive RQD on either soil record of a type 1 to 5 layer starting above H is taken as a
    // given active coefficient; that is the field the check reads.
    if (type >= 1 && type <= 5 && layers[i]->number("xTop") < H &&
        (tops[i]->number("RQD") > 0 || bottoms[i]->number("RQD") > 0))
      out.coefficientGiven = true;
  }
  const int steps = 400;
  const double dz = H / steps;
  double sv = q;
  for (int k = 1; k <= steps; ++k) {
    const double z = dz * k;
    size_t li = layers.size();
    for (size_t i = 0; i < layers.size(); ++i) {
      // The first layer whose range, widened by 1e-9, holds z is used, so at a shared boundary the
      // upper layer wins.
      if (z >= layers[i]->number("xTop") - 1e-9 && z <= layers[i]->number("xBottom") + 1e-9) {
        li = i;
        break;
      }
    }
    if (li == layers.size()) return out;  // no soil at this depth
    const double t0 = layers[li]->number("xTop"), t1 = layers[li]->number("xBottom");
    // A layer of zero or negative thickness takes its top values throughout.
    const double f = t1 > t0 ? (z - t0) / (t1 - t0) : 0.0;
    auto at = [&](const char* name) {
      return tops[li]->number(name) + f * (bottoms[li]->number(name) - tops[li]->number(name));
    };
    const int type = static_cast<int>(layers[li]->number("soilType"));
    // Type 4 takes no cohesion. Only types 4 and 5 take a friction angle; every other type is
    // treated with phi 0, which gives Ka = 1.
    const double c = type == 4 ? 0.0 : at("C");
    const double phi = (type == 4 || type == 5) ? at("PHI") : 0.0;
    sv += at("gamma") * dz;
    // Ka = tan^2(45 - phi/2): phi 30 gives 0.333, and phi 0 gives 1.
    const double ka = std::pow(std::tan((45.0 - phi / 2) * kPi / 180.0), 2);
    // Negative net pressure counts as zero. For example, Ka 1, sv 500 and c 300 give 500 - 600 <
    // 0, so this step adds nothing, while withoutCohesion still adds 500 dz.
    out.withCohesion += std::max(0.0, ka * sv - 2 * c * std::sqrt(ka)) * dz;
    out.withoutCohesion += ka * sv * dz;
    // Step 200 of 400 is mid-height, so 4c is taken from the value there.
    if (k == steps / 2) out.fourC = 4 * c;
  }
  // The final sv is gamma times H plus the surface pressure, the weight the type 5 test compares
  // with 4c.
  out.weight = sv;
  out.valid = true;
  return out;
}

class Collector {
 public:
  Collector(const DeckListing& deck, std::vector<DeckWarning>& out) : deck_(deck), out_(out) {}

  // With a null record, problem and line stay 0 and group stays empty, and formatWarning then
  // prints the message without a location.
  void add(const DeckRecord* r, std::string field, std::string code, std::string message) {
    DeckWarning w;
    if (r != nullptr) {
      w.problem = r->problem;
      w.group = r->group;
      w.line = r->firstLine;
    }
    w.field = std::move(field);
    w.code = std::move(code);
    w.message = std::move(message);
    out_.push_back(std::move(w));
  }

  void problem(const DeckProblem& prob, const RunResults* run);
  void deckLevel();

 private:
  const DeckListing& deck_;
  std::vector<DeckWarning>& out_;
};

// Units of the problem for the texts: US customary lengths of the wall in
// inches, SI in metres.
struct Units {
  // Neither flag is set for a units code other than 1 or 2: length() is then empty, and every
  // unit-range check is skipped.
  bool us = false, si = false;
  const char* length() const { return us ? "in" : si ? "m" : ""; }
};

// The checks of one problem, one function for each group of records, in the
// order of the records. Each knows the problem's options and its wall: n
// increments of h, L = n x h long, dug to the excavation depth of the
// geometry record, with the free height H of the wall record (or the
// excavation depth without one).
class ProblemChecks {
 public:
  // The caller passes a non-null control record. Without a geometry record, n, h, L, exc, H, ep
  // and py all stay 0, and Collector::problem calls only controlRecord and recordLines.
  ProblemChecks(Collector& out, const DeckListing& deck, const DeckProblem& prob, const DeckRecord* control)
      : out_(out),
        deck_(deck),
        prob(prob),
        p(prob.number),
        u{prob.unitsSelector == 1, prob.unitsSelector == 2},
        ctl(control),
        geo(deck.first(p, "geometry")),
        wall(deck.first(p, "wall")) {
    if (geo == nullptr) return;
    n = geo->number("numIncrements");
    h = geo->number("incrementLength");
    L = n * h;
    exc = geo->number("excavationDepth");
    // Without a wall record the excavation depth stands in for H, so the checks below always have
    // a retained height.
    H = wall != nullptr ? wall->number("freeHeight") : exc;
    ep = static_cast<int>(ctl->number("earthPressureOption"));
    py = static_cast<int>(ctl->number("pyCurveOption"));
  }

  bool hasGeometry() const { return geo != nullptr; }

  void controlRecord();
  void recordLines();
  void echoOnly();
  // The checks below need the wall geometry record.
  void wallLength();
  void wallRecord();
  void embedment();
  void crossSections();
  void supports();
  void surfaceAndSurcharges();
  void soilRecords();
  void soilExtent();
  void userCurves();
  void support();
  void cutLayer();
  void activePressure(const RunResults* run);

 private:
  void add(const DeckRecord* r, std::string field, std::string code, std::string message) {
    out_.add(r, std::move(field), std::move(code), std::move(message));
  }

  Collector& out_;
  const DeckListing& deck_;
  const DeckProblem& prob;
  const int p;
  const Units u;
  const DeckRecord* ctl;
  const DeckRecord* geo;
  const DeckRecord* wall;
  double n = 0, h = 0, L = 0, exc = 0, H = 0;
  int ep = 0, py = 0;
  // Set by surfaceAndSurcharges and read by activePressure, so surfaceAndSurcharges must run
  // first.
  bool surchargeLoads = false;  // a surcharge other than the uniform surface pressure loads the wall
};

void ProblemChecks::controlRecord() {
  const int unitsCode = static_cast<int>(ctl->number("unitsCode"));
  if (unitsCode != 1 && unitsCode != 2) {
    add(ctl, "unitsCode", "units-code",
        "the units code " + std::to_string(unitsCode) +
            " is neither 1 (US customary) nor 2 (SI); the report keeps the labels of the problem before (or none). "
            "Give 1 or 2.");
  }
}

void ProblemChecks::echoOnly() {
  // The deck's own switch for a run that only echoes its input: no error,
  // but a negative number typed by mistake would look the same.
  if (!prob.endsAfterEcho) return;
  const DeckRecord* g = deck_.first(p, "geometry");
  // The iteration limit is named when it is negative, and otherwise the specified-points count,
  // matching the wording of runPlan.
  const bool byIterations = g != nullptr && g->number("maxIterations") < 0;
  const DeckRecord* r = byIterations ? g : ctl;
  const std::string value = byIterations ? num(g->number("maxIterations")) : num(ctl->number("numSpecifiedPoints"));
  std::string after;
  // The leftover lines are mentioned here instead of in deckLevel, which skips its own warning for
  // an echo-only deck.
  if (deck_.leftoverLines > 0) {
    after = " The " + std::to_string(deck_.leftoverLines) + " non-blank line" + (deck_.leftoverLines > 1 ? "s" : "") +
            " after it (first at line " + std::to_string(deck_.firstLeftoverLine) + ") " +
            (deck_.leftoverLines > 1 ? "are" : "is") + " never read.";
  }
  add(r, byIterations ? "maxIterations" : "numSpecifiedPoints", "echo-only",
      std::string(byIterations ? "the maximum number of iterations" : "the count of specified deflections and slopes") +
          " is " + value +
          ": the run echoes the input up to the wall geometry and ends there without analysis, as a deck asks "
          "for by a negative value." +
          after + " If an analysis is wanted, give " +
          (byIterations ? "0 (one linear solve) or the iteration limit." : "0 or the number of points."));
}

void ProblemChecks::recordLines() {
  // Records read with values left on their lines, and names cut at a blank.
  for (size_t idx : prob.records) {
    const DeckRecord& r = deck_.records[idx];
    if (r.record == nullptr || r.record->id == "title") continue;
    // After a slash, anything on the line is left alone; text whose first item is a word is taken
    // as a remark.
    if (!r.slash && startsWithNumber(r.rest)) {
      const std::string last = r.record->fields.empty() ? "" : std::string(r.record->fields.back().name);
      add(&r, last, "values-left-over",
          "the line goes on after the record's last value (" + last + ") with \"" + trimmed(r.rest, " \t") +
              "\"; the rest of a record's line is not read, so these numbers are ignored. If they belong to this "
              "record a value is missing or a count is wrong; if they are the next record, start it on a new line. "
              "Begin an annotation with a word, or end the record with '/'.");
    }
    // For a record holding only a name, any non-blank text after it means the name stopped at a
    // blank.
    if (r.record->fields.size() == 1 && r.record->fields[0].kind == torvek::FieldKind::Text && !r.rest.empty() &&
        !trimmed(r.rest, " \t").empty() && !r.slash) {
      add(&r, std::string(r.record->fields[0].name), "name-cut",
          "the name was read as \"" + r.values[0].text + "\" and the rest of the line (\"" + trimmed(r.rest, " \t") +
              "\") is ignored; put a name with blanks in quotes.");
    }
  }
}

void ProblemChecks::wallLength() {
  // For example, 20 increments of 2 in US customary give L = 40 in (3.3 ft), which is taken as
  // feet typed for inches. In SI, any wall over 100 m is flagged.
  if (u.us && L > 0 && L < 60) {
    add(geo, "incrementLength", "wall-length-unit",
        "the wall is n x h = " + num(L) + " in (" + num(L / 12) +
            " ft) long: the increment length looks like feet. US customary takes it in inches.");
  }
  if (u.si && L > 100) {
    add(geo, "incrementLength", "wall-length-unit",
        "the wall is n x h = " + num(L) + " m long: the increment length looks like millimetres. SI takes metres.");
  }
}

void ProblemChecks::wallRecord() {
  if (wall == nullptr) return;
  // The tolerance is the larger of half an increment and 1% of the larger depth. For example, h =
  // 6, H = 240 and exc = 252 give a tolerance of 3, so the difference of 12 is flagged.
  const double tol = std::max(0.5 * h, 0.01 * std::max(std::fabs(H), std::fabs(exc)));
  if (std::fabs(H - exc) > tol) {
    std::string why;
    // The explanations are tried in order, and only the first that fits is used. For example, H =
    // 20 with exc = 240 in US gives H x 12 = 240, so the free height looks like feet.
    if (u.us && std::fabs(H * 12 - exc) <= std::max(tol, 0.01 * std::fabs(exc))) {
      why = " H looks like feet: the wall record takes inches (" + num(H * 12) + ").";
    } else if (u.si && std::fabs(H * 1000 - exc) <= std::max(tol, 0.01 * std::fabs(exc)) && H > 0) {
      why = " H looks like kilometres or the geometry like millimetres: SI takes metres in both.";
    } else if (u.si && std::fabs(H - exc * 1000) <= std::max(tol, 0.01 * std::fabs(H))) {
      why = " H looks like millimetres: SI takes metres.";
    } else {
      why =
          " If records were added or removed above the wall record (a support line left after its count was "
          "set to 0), the values have moved by a record.";
    }
    add(wall, "freeHeight", "free-height",
        "the free height H = " + num(H) + " " + u.length() + " disagrees with the excavation depth " + num(exc) + " " +
            u.length() + " of the wall geometry record (line " + std::to_string(geo->firstLine) +
            "); earth pressure is generated over H and the p-y generator takes H as the excavation depth." + why +
            " Enter the same depth in both.");
  }
  const double WA = wall->number("widthActive"), WP = wall->number("widthPassive");
  // Both widths get the same test: under an inch in US customary, or over 20 m in SI.
  for (auto [name, w] : {std::pair<const char*, double>{"widthActive", WA}, {"widthPassive", WP}}) {
    if (u.us && w > 0 && w < 1) {
      add(wall, name, "width-unit",
          std::string(name) + " = " + num(w) +
              " in is less than an inch: it looks like feet. US customary takes inches.");
    }
    if (u.si && w > 20) {
      add(wall, name, "width-unit",
          std::string(name) + " = " + num(w) + " m: it looks like millimetres. SI takes metres.");
    }
  }
}

void ProblemChecks::embedment() {
  // Embedment below the excavation.
  if (H > 0 && L > 0) {
    // Messages name the wall record's free height when there is one, and otherwise the geometry's
    // excavation depth.
    if (H >= L) {
      add(wall != nullptr ? wall : geo, wall != nullptr ? "freeHeight" : "excavationDepth", "embedment",
          "the excavation (" + num(H) + " " + u.length() + ") reaches the toe of the wall (n x h = " + num(L) + " " +
              u.length() + "): nothing below it holds the wall. Check the depth and the wall length.");
    } else if (L - H < 0.2 * H) {
      add(wall != nullptr ? wall : geo, wall != nullptr ? "freeHeight" : "excavationDepth", "embedment",
          "the wall goes only " + num(L - H) + " " + u.length() + " below the excavation, " + num(100 * (L - H) / H) +
              "% of the free height " + num(H) + " " + u.length() +
              "; walls need far more embedment (typically 30% to 100% of H, less only when socketed in rock). "
              "Check the excavation depth and n x h.");
    }
  }
}

void ProblemChecks::crossSections() {
  // SI section areas are in m^2 beside lengths in mm: an area typed in mm^2
  // makes every bar some hundred thousand times too large. 0.01 m^2 is a bar
  // over 110 mm thick.
  if (u.si) {
    const std::pair<const char*, const char*> areas[] = {{"nonlinearN5", "barArea"},
                                                         {"nonlinearN6", "transverseArea"},
                                                         {"nonlinearN7", "strandArea"},
                                                         {"bar", "area"},
                                                         {"strand", "area"}};
    // The key is the group text before " RECORD" plus the id. For example, "CROSS SECTION 2 RECORD
    // D" with id bar gives "CROSS SECTION 2/bar", so each cross section and record kind is warned
    // of once.
    std::set<std::string> said;  // the records (of one cross section) already warned of
    for (const auto& [id, field] : areas) {
      for (const DeckRecord* r : deck_.find(p, id)) {
        const double A = r->number(field);
        // One warning for the bar (or strand) records of a cross section.
        const std::string record = r->group.substr(0, r->group.find(" RECORD")) + "/" + id;
        // The negated comparison also skips a NaN area; an area of exactly 0.01 passes.
        if (!(A > 0.01) || !said.insert(record).second) continue;
        add(r, field, "section-area-unit",
            "the area " + num(A) + " m^2 is that of a bar over 110 mm thick: it looks like mm^2 (" + num(A * 1e-6) +
                " m^2). SI section areas are in m^2, beside section lengths in mm" +
                (std::string_view(id) == "bar" || std::string_view(id) == "strand" ? " (the same for every record of "
                                                                                     "the cross section like it)"
                                                                                   : "") +
                ".");
      }
    }
  }
  // Cross-section properties.
  for (const char* id : {"elasticD", "elasticF"}) {
    for (const DeckRecord* r : deck_.find(p, id)) {
      const double I = r->number("p3"), E = r->number("p8");
      if (u.si && I > 0 && I < 1e4) {
        add(r, "p3", "inertia-unit",
            "the moment of inertia " + num(I) +
                " mm^4 is far below any wall (a light sheet pile has some 1E7 mm^4 per metre): it looks like m^4. SI "
                "takes mm^4 (1 m^4 = 1E12 mm^4).");
      }
      if (u.si && I > 1e15) {
        add(r, "p3", "inertia-unit",
            "the moment of inertia " + num(I) + " mm^4 is beyond a 10 m shaft: check the unit (SI takes mm^4).");
      }
      if (u.us && I > 0 && I < 1) {
        add(r, "p3", "inertia-unit",
            "the moment of inertia " + num(I) +
                " in^4 is far below any wall (a light sheet pile has some 20 in^4 per foot): it looks like ft^4. US "
                "customary takes in^4 (1 ft^4 = 20736 in^4).");
      }
      if (u.us && I > 1e9) {
        add(r, "p3", "inertia-unit",
            "the moment of inertia " + num(I) +
                " in^4 is beyond a 20 ft shaft: it looks like mm^4. US customary takes in^4.");
      }
      if (u.us && E > 0 && E < 1e5) {
        add(r, "p8", "modulus-unit",
            "Young's modulus " + num(E) +
                " lb/in^2 is below timber's (1.5E6): it looks like kips per square inch "
                "(steel is 29000 ksi = 2.9E7 lb/in^2). US customary takes lb/in^2.");
      }
      if (u.us && E > 1e8) {
        add(r, "p8", "modulus-unit",
            "Young's modulus " + num(E) + " lb/in^2 is beyond steel's (2.9E7): check the unit.");
      }
      if (u.si && E > 0 && E < 1e6) {
        add(r, "p8", "modulus-unit",
            "Young's modulus " + num(E) +
                " kN/m^2 is below timber's (1E7): it looks like MPa or GPa "
                "(steel is 2.1E8 kN/m^2). SI takes kN/m^2.");
      }
      if (u.si && E > 1e9) {
        add(r, "p8", "modulus-unit",
            "Young's modulus " + num(E) +
                " kN/m^2 is beyond steel's (2.1E8): it looks like N/m^2 (Pa). SI takes kN/m^2.");
      }
    }
  }
}

void ProblemChecks::supports() {
  // Tie-backs and struts. The retained height is the deeper of the two
  // excavation depths, so that a free height typed in the wrong unit is not
  // blamed on the supports as well.
  const double retained = std::max(H, exc);
  for (const char* id : {"tieBack", "strut"}) {
    const bool tie = std::string_view(id) == "tieBack";
    const char* what = tie ? "tie-back" : "strut";
    for (const DeckRecord* r : deck_.find(p, id)) {
      const double depth = r->number("depth");
      // US support depths are in feet and the retained height is in inches. For example, a depth
      // of 30 ft becomes 360 in before the comparison.
      const double d = u.us ? depth * 12 : depth;
      if (retained > 0 && (d < 0 || d > retained + 0.5 * h)) {
        // The inches hint fits only a value that would lie within the retained height if read as
        // inches. For example, 120 against 240 in: 1440 in is outside, but 120 is inside.
        const bool inches = u.us && depth > 0 && depth <= retained;
        add(r, "depth", "support-depth",
            std::string("the ") + what + " at depth " + num(depth) +
                (u.us   ? " ft"
                 : u.si ? " m"
                        : "") +
                " lies outside the retained height (0 to " +
                (u.us ? num(retained / 12) + " ft" : num(retained) + " " + u.length()) + ")" +
                (inches ? ": it looks like inches, and US support depths are in feet" : "") +
                ". Supports act above the excavation; check the depth.");
      }
      const double E = r->number("modulus");
      // In US customary the modulus must lie from 1E5 to 1E8 lb/in^2; below that it is taken for
      // ksi.
      if (u.us && E > 0 && (E < 1e5 || E > 1e8)) {
        add(r, "modulus", "modulus-unit",
            "the modulus " + num(E) + " lb/in^2 is outside steel and concrete (3E6 to 3E7)" +
                (E < 1e5 ? ": it looks like ksi" : "") + ". US customary takes lb/in^2.");
      }
      if (u.si && E > 0 && (E < 1e6 || E > 1e9)) {
        add(r, "modulus", "modulus-unit",
            "the modulus " + num(E) + " kN/m^2 is outside steel and concrete (2E7 to 2.1E8)" +
                (E < 1e6 ? ": it looks like MPa or GPa" : ": it looks like N/m^2") + ". SI takes kN/m^2.");
      }
      const double A = r->number("area");
      if (u.si && A > 1) {
        add(r, "area", "area-unit", "the area " + num(A) + " m^2 looks like mm^2. SI takes m^2.");
      }
      const double s = r->number("spacing");
      if (u.us && s > 60)
        add(r, "spacing", "spacing-unit", "the spacing " + num(s) + " ft looks like inches. US customary takes feet.");
      if (u.si && s > 30)
        add(r, "spacing", "spacing-unit", "the spacing " + num(s) + " m looks like millimetres. SI takes metres.");
      const double lu = r->number("unbondedLength");
      if (u.us && lu > 300)
        add(r, "unbondedLength", "length-unit",
            "the length " + num(lu) + " ft looks like inches. US customary takes feet.");
      if (u.si && lu > 100)
        add(r, "unbondedLength", "length-unit",
            "the length " + num(lu) + " m looks like millimetres. SI takes metres.");
    }
  }
}

void ProblemChecks::surfaceAndSurcharges() {
  // Surface pressure and surcharges.
  if (const DeckRecord* sp = deck_.first(p, "surface")) {
    const double q = sp->number("uniformSurfacePressure");
    if (u.us && q > 50) {
      add(sp, "uniformSurfacePressure", "pressure-unit",
          "a surface pressure of " + num(q) + " lb/in^2 (" + num(q * 144) +
              " lb/ft^2) is far beyond any surcharge: it looks like lb/ft^2. US customary takes lb/in^2 (divide by 144).");
    }
    if (u.si && q > 1000) {
      add(sp, "uniformSurfacePressure", "pressure-unit",
          "a surface pressure of " + num(q) +
              " kN/m^2 is far beyond any surcharge: it looks like N/m^2. SI takes kN/m^2.");
    }
    // A nonzero point load, line load or strip pressure on the surface record counts as a
    // surcharge on the wall.
    for (const char* f : {"pointLoad", "lineLoad", "stripPressure"})
      if (sp->number(f) != 0) surchargeLoads = true;
  }
  for (const DeckRecord* r : deck_.find(p, "surcharge")) {
    // A surcharge record counts only when its load times its factor is nonzero, so a zero factor
    // switches it off.
    if (r->number("load") * r->number("factor") != 0) surchargeLoads = true;
    // The distance checks apply only to SI, where the catalogue takes these distances in
    // millimetres.
    if (!u.si) continue;
    for (const char* f : {"x", "width", "zv"}) {
      const double v = r->number(f);
      if (v > 0 && v < 20) {
        add(r, f, "surcharge-distance-unit",
            std::string(f) + " = " + num(v) +
                " mm is a few millimetres: it looks like metres. SI surcharge distances are entered in millimetres.");
      }
    }
  }
}

void ProblemChecks::soilRecords() {
  // Soil layers.
  const auto layers = deck_.find(p, "soilLayer");
  const auto tops = deck_.find(p, "soilTop");
  const auto bottoms = deck_.find(p, "soilBottom");
  for (size_t i = 0; i < layers.size(); ++i) {
    const int type = static_cast<int>(layers[i]->number("soilType"));
    // The engine generates a code off the list as soft clay, and its echo
    // names no soil: a mistyped code would pass unseen.
    if (type < 1 || type > 7) {
      add(layers[i], "soilType", "soil-type",
          "soil type " + std::to_string(type) +
              " is none of the soil models (1 to 7): the layer is generated as soft clay (type 1)");
    }
    // Layer i is paired with the i-th top and bottom records; one that does not exist is skipped.
    for (const DeckRecord* r : {i < tops.size() ? tops[i] : nullptr, i < bottoms.size() ? bottoms[i] : nullptr}) {
      if (r == nullptr) continue;
      const double g = r->number("gamma");
      if (u.us && g > 0.2) {
        add(r, "gamma", "unit-weight-unit",
            "a unit weight of " + num(g) + " lb/in^3 (" + num(g * 1728) + " lb/ft^3) is heavier than steel" +
                (g >= 50 && g <= 200 ? ": it looks like lb/ft^3 (" + num(g / 1728) + " lb/in^3)" : std::string()) +
                ". US customary takes lb/in^3 (soil is about 0.06 to 0.08).");
      }
      if (u.us && g > 0 && g < 0.01) {
        add(r, "gamma", "unit-weight-unit",
            "a unit weight of " + num(g) + " lb/in^3 (" + num(g * 1728) +
                " lb/ft^3) is lighter than water's 0.036; US customary takes lb/in^3.");
      }
      if (u.si && g > 30) {
        add(r, "gamma", "unit-weight-unit",
            "a unit weight of " + num(g) + " kN/m^3 is heavier than rock" +
                (g >= 90 && g <= 160 ? ": it looks like lb/ft^3"
                 : g > 1000          ? ": it looks like N/m^3"
                                     : "") +
                ". SI takes kN/m^3 (soil is about 15 to 22).");
      }
      if (u.si && g > 0 && g < 5) {
        add(r, "gamma", "unit-weight-unit",
            "a unit weight of " + num(g) +
                " kN/m^3 is lighter than water's 9.81: it looks like Mg/m^3 or g/cm^3 "
                "(multiply by 9.81). SI takes kN/m^3.");
      }
      const double c = r->number("C");
      // Types 1, 2, 3 and 5 have their C checked as undrained strength, and types 6 and 7 as rock
      // strength; type 4 gets no strength check.
      const bool clay = type == 1 || type == 2 || type == 3 || type == 5;
      if (clay && u.us && c > 100) {
        add(r, "C", "strength-unit",
            "an undrained strength of " + num(c) + " lb/in^2 (" + num(c * 144) +
                " lb/ft^2) is beyond the hardest clays: it looks like lb/ft^2 (" + num(c / 144) +
                " lb/in^2). US customary takes lb/in^2.");
      }
      if (clay && u.si && c > 2000) {
        add(r, "C", "strength-unit",
            "an undrained strength of " + num(c) +
                " kN/m^2 is beyond the hardest clays: it looks like N/m^2. SI takes kN/m^2.");
      }
      if ((type == 6 || type == 7) && u.si && c > 0 && c < 100) {
        add(r, "C", "strength-unit",
            "a rock strength of " + num(c) +
                " kN/m^2 is below stiff clay: it looks like MPa (multiply by 1000). SI takes kN/m^2.");
      }
      const double k = r->number("KPY");
      // The subgrade check applies only to soil types 1 to 5.
      if (type >= 1 && type <= 5) {
        if (u.us && k > 10000) {
          add(r, "KPY", "subgrade-unit",
              "a subgrade modulus of " + num(k) +
                  " lb/in^3 is far beyond soils (25 to 2000): it looks like lb/ft^3 "
                  "(divide by 1728). US customary takes lb/in^3.");
        }
        if (u.si && k > 0 && k < 500) {
          add(r, "KPY", "subgrade-unit",
              "a subgrade modulus of " + num(k) +
                  " kN/m^3 is far below soils (5000 to 500000): it looks like MN/m^3 "
                  "(multiply by 1000). SI takes kN/m^3.");
        }
        if (u.si && k > 5e6) {
          add(r, "KPY", "subgrade-unit",
              "a subgrade modulus of " + num(k) + " kN/m^3 is far beyond soils: it looks like N/m^3. SI takes kN/m^3.");
        }
      }
    }
  }
}

void ProblemChecks::soilExtent() {
  const auto layers = deck_.find(p, "soilLayer");
  if (!layers.empty()) {
    const DeckRecord* last = layers.back();
    const double bottom = last->number("xBottom");
    // At most one of these three warnings is given, in this order: the earth-pressure generation
    // stopping the run, then p-y curves ending above the toe, then soil ending above the
    // excavation.
    if (ep >= 2 && H > 0 && bottom <= H + 1e-6 * H) {
      add(last, "xBottom", "soil-short",
          "the soil layers end at " + num(bottom) + " " + u.length() + ", not below the excavation at " + num(H) + " " +
              u.length() +
              ": the earth-pressure generation will stop the run (no soil layer starts at the "
              "excavation level). Extend the layers below the excavation, down to the toe.");
    } else if (py == 2 && L > 0 && bottom < L - 0.5 * h) {
      add(last, "xBottom", "soil-short",
          "the soil layers end at " + num(bottom) + " " + u.length() + ", above the toe at n x h = " + num(L) + " " +
              u.length() +
              ": no p-y curves are generated below, so the lower wall has no soil support. Extend the "
              "last layer to the toe.");
    } else if (ep >= 2 && H > 0 && bottom < H - 0.5 * h) {
      add(last, "xBottom", "soil-short",
          "the soil layers end at " + num(bottom) + " " + u.length() + ", above the excavation at " + num(H) + " " +
              u.length() + ": the earth pressure has no soil over part of the retained height. Extend the layers.");
    }
  }
}

void ProblemChecks::userCurves() {
  // User curves with generated ones: the store holds the user curves first
  // and the generated ones after them, from the excavation down, and the
  // iteration needs the stations in increasing order.
  if (py == 2 && H > 0 && h > 0 && ep != 4) {
    double previous = -1;
    for (const DeckRecord* c : deck_.find(p, "pyCurve")) {
      const double station = c->number("station");
      // Station times h gives the depth. For example, with h = 6 and H = 120 the excavation is at
      // station 20, so a user curve at station 20 or deeper, or below the curve before it, is
      // flagged. Only the first such curve is reported.
      if (station * h >= H - 1e-9 * H || station < previous) {
        add(c, "station", "curve-order",
            "with generated p-y curves the user curves come first and the generated ones follow from the "
            "excavation (station " +
                num(std::ceil(H / h - 1e-9)) + ") down; this curve at station " + num(station) +
                (station < previous ? " lies above the curve before it" : " lies at or below the excavation") +
                ", so the run will stop with \"ERROR STOP -- STATIONS NOT IN ORDER\". Give user curves above the "
                "excavation in increasing station order, or use p-y option 1 with user curves only.");
        break;
      }
      previous = station;
    }
  }

  // A user curve off the wall: one below the toe only shapes, by
  // interpolation, the stations above the toe between it and the curve
  // before it; one above the top is never reached.
  for (const DeckRecord* c : deck_.find(p, "pyCurve")) {
    const double station = c->number("station");
    // Stations 0 to n inclusive lie on the wall; a curve at either end passes.
    if (station >= 0 && station <= n) continue;
    add(c, "station", "curve-station",
        "the user p-y curve at station " + num(station) + " lies outside the wall (stations 0 to " + num(n) + ")" +
            (station > n ? ": only its interpolation with the curve before it reaches the stations down to the toe. "
                           "Give the curve at the toe (station " +
                               num(n) + ") with the values that hold there."
                         : ". Give it at a station of the wall."));
  }

  // User p-y curves that stop above the toe, without the generator.
  if (py < 2) {
    const auto curves = deck_.find(p, "pyCurve");
    if (!curves.empty()) {
      double deepest = 0;
      for (const DeckRecord* c : curves) deepest = std::max(deepest, c->number("station"));
      // deepest starts at 0 and no curve may be lower than n - 1, so a curve within one station of
      // the toe passes. For example, with n = 40, curves down to station 39 are accepted.
      if (deepest < n - 1) {
        add(curves.back(), "station", "curves-short",
            "the deepest user p-y curve is at station " + num(deepest) + " (" + num(deepest * h) + " " + u.length() +
                "), above the toe at station " + num(n) +
                ": below it the wall has no soil springs. Give a curve at "
                "or below the toe.");
      }
    }
  }
}

void ProblemChecks::support() {
  // Wales carry the reactions of tie-backs and struts.
  const bool anchors = ctl->number("numTieBacks") > 0 || ctl->number("numStruts") > 0;
  if (ctl->number("walesOption") > 0 && !anchors) {
    add(ctl, "walesOption", "wales-idle",
        "wales are given, but no tie-back or strut: wales carry the reactions of tie-backs and struts, so these "
        "carry nothing. Set the wales option to 0, or give the supports.");
  }
  // A wall held by nothing: its equations have no unique solution.
  if (prob.endsAfterEcho || ep != 0 || py == 2 || anchors) return;
  if (!deck_.find(p, "pyCurve").empty() || !deck_.find(p, "restraint").empty() || ctl->number("numSpecifiedPoints") > 0)
    return;
  add(ctl, "numUserPyCurves", "no-support",
      "the wall has no support: no p-y curves, restraints, tie-backs, struts or specified deflections hold it, so "
      "it can move freely as a rigid body and has no definite solution. Give the soil (p-y curves) or a support.");
}

// The p-y curves of the layer the excavation cuts start at the excavation
// level with the layer's top values, the part cut off not interpolated: a
// value that varies down the layer is taken too small (or too large) there.
void ProblemChecks::cutLayer() {
  // Layers are walked top down. Layers ending at or above H are skipped, the search stops at the
  // first layer starting at or below H, and only the first cut layer is reported.
  if (py != 2 || !(H > 0)) return;
  const auto layers = deck_.find(p, "soilLayer");
  const auto tops = deck_.find(p, "soilTop");
  const auto bottoms = deck_.find(p, "soilBottom");
  for (size_t i = 0; i < layers.size() && i < tops.size() && i < bottoms.size(); ++i) {
    const double x0 = layers[i]->number("xTop"), x1 = layers[i]->number("xBottom");
    const double tol = 1e-9 * std::max(1.0, std::fabs(H));
    if (x1 <= H + tol) continue;  // above the excavation: no p-y curves
    if (x0 >= H - tol) break;     // the first layer below starts at the excavation: nothing is cut
    // Strength and stiffness values of the p-y curves, by soil type.
    const int type = static_cast<int>(layers[i]->number("soilType"));
    // The list of fields depends on the soil type; types 5, 8 and up, and all negative types take
    // the default list.
    std::vector<const char*> fields;
    switch (type) {
      case 1:
      case 3: fields = {"C", "E50"}; break;
      case 2: fields = {"C", "E50", "KPY"}; break;
      case 4: fields = {"PHI", "KPY"}; break;
      case 6: fields = {"C", "RQD"}; break;
      case 7: fields = {"C", "E50", "KPY", "RQD"}; break;
      default: fields = {"C", "PHI", "E50", "KPY"}; break;
    }
    // f is H's position within the layer. For example, a layer from 100 to 300 with H = 150 gives
    // f = 0.25, so C = 2 at the top and 6 at the bottom is estimated at 3 at the excavation.
    const double f = (H - x0) / (x1 - x0);
    std::string varying;
    const char* first = nullptr;
    for (const char* name : fields) {
      const double top = tops[i]->number(name), bottom = bottoms[i]->number(name);
      if (top == bottom) continue;
      if (first == nullptr) first = name;
      varying += std::string(varying.empty() ? "" : "; ") + name + " " + num(top) + " at its top, " + num(bottom) +
                 " at its bottom: the curves at the excavation take " + num(top) + ", where the layer has " +
                 estimate(top + f * (bottom - top));
    }
    // A cut layer whose values do not vary needs no warning, and no deeper layer is looked at.
    if (first == nullptr) break;
    add(tops[i], first, "cut-layer",
        "the excavation at " + num(H) + " " + u.length() + " cuts soil layer " + std::to_string(i + 1) + " (" +
            num(x0) + " to " + num(x1) + " " + u.length() +
            "), whose values vary with depth, and its p-y curves start at the excavation with the layer's top "
            "values, not those at the excavation level (" +
            varying + "). Split the layer at " + num(H) + " " + u.length() +
            ", with the values at that depth as the top values of the lower part, if the curves are to follow "
            "the profile.");
    break;
  }
}

void ProblemChecks::activePressure(const RunResults* run) {
  // Active earth pressure that comes out zero (or next to it) over the whole
  // retained height: cohesion carrying the cut under Rankine, or a clay
  // diagram with 4c above gamma x H. Judged against the pressure the same
  // soil would give without its cohesion.
  if ((ep == 2 || ep == 3 || ep == 5 || ep == 6) && wall != nullptr && H > 0) {
    const std::string remedy =
        " The wall then carries almost no earth load above the excavation. To load it, give the optional active "
        "earth-pressure coefficient (the last value of the layer's soil records, soil types 1 to 5) or a specified "
        "pressure table (earthPressureOption 1).";
    const RetainedPressure est = retainedPressure(deck_, p, H);
    const double WA = wall->number("widthActive");
    bool judged = false;
    // Results are matched to the problem by position: problem p uses run->problems[p - 1].
    const ProblemResults* results = run != nullptr && p - 1 < static_cast<int>(run->problems.size())
                                        ? &run->problems[static_cast<size_t>(p - 1)]
                                        : nullptr;
    if (results != nullptr && results->pressure.size() > 1 && est.valid) {
      judged = true;
      // The resultant of the generated load intensity down to H, in the
      // wall's length unit (the results give depths in feet in US units).
      const std::vector<PressureRow>& rows = results->pressure;
      // The results give depths in feet for units code 1, so they are scaled to inches, the wall's
      // length unit.
      const double toLength = results->unitsCode == 1 ? 12.0 : 1.0;
      double R = 0.0;
      // Trapezoid rule over the rows down to H, with negative loads counted as zero. For example,
      // rows at 0 ft and 10 ft in US with loads 0 and 2 add 0.5 x 2 x 120 = 120.
      for (size_t i = 1; i < rows.size(); ++i) {
        const double z0 = rows[i - 1].depth * toLength, z1 = rows[i].depth * toLength;
        if (z1 > H + 1e-9) continue;
        R += 0.5 * (std::max(0.0, rows[i - 1].load) + std::max(0.0, rows[i].load)) * (z1 - z0);
      }
      // The yardstick is the no-cohesion estimate times the active width, so a resultant under 2%
      // of it counts as zero.
      if (R < 0.02 * est.withoutCohesion * WA) {
        add(ctl, "earthPressureOption", "zero-active-pressure",
            "the generated active earth pressure is zero or next to it over the whole retained height (0 to " +
                num(H) + " " + u.length() + "): its resultant is " + estimate(R) + ", under 2% of the " +
                num(est.withoutCohesion * WA) + " the same soil would give without cohesion." + remedy);
      }
    }
    // The estimate is used only when nothing else could load the wall: no run results, no
    // surcharge, no water pressure and no given coefficient.
    if (!judged && !surchargeLoads && est.valid && !est.water && !est.coefficientGiven) {
      // Option 5 compares 4c with gamma x H. For example, 4c = 20 against a weight of 18 gives
      // zero pressure. The other options compare the Rankine integrals with and without cohesion,
      // against 2%.
      const bool zero = ep == 5 ? est.fourC > est.weight : est.withCohesion < 0.02 * est.withoutCohesion;
      if (zero) {
        add(ctl, "earthPressureOption", "zero-active-pressure",
            std::string("the generated active earth pressure will be zero or next to it over the whole retained "
                        "height (0 to ") +
                num(H) + " " + u.length() + "): " +
                (ep == 5 ? "4c = " + num(est.fourC) + " exceeds gamma x H = " + num(est.weight)
                         : "the soil's cohesion carries the cut (2c against gamma x z, Rankine)") +
                "." + remedy);
      }
    }
  }
}

// Problems without a control record get no checks. The checks run in record order, and
// surfaceAndSurcharges must come before activePressure.
void Collector::problem(const DeckProblem& prob, const RunResults* run) {
  const DeckRecord* ctl = deck_.first(prob.number, "control");
  if (ctl == nullptr) return;
  ProblemChecks checks(*this, deck_, prob, ctl);
  checks.controlRecord();
  checks.recordLines();
  if (!checks.hasGeometry()) return;
  checks.echoOnly();
  checks.wallLength();
  checks.wallRecord();
  checks.embedment();
  checks.crossSections();
  checks.supports();
  checks.surfaceAndSurcharges();
  checks.soilRecords();
  checks.soilExtent();
  checks.userCurves();
  checks.support();
  checks.cutLayer();
  checks.activePressure(run);
}

void Collector::deckLevel() {
  const DeckRecord* last = deck_.records.empty() ? nullptr : &deck_.records.back();
  // After a stop by the deck's own request its problem's warning says so.
  const bool echoOnly = !deck_.problems.empty() && deck_.problems.back().endsAfterEcho;
  // An echo-only last problem already reports its leftover lines in its own warning, so this one
  // is left out.
  if (deck_.leftoverLines > 0 && last != nullptr && !echoOnly) {
    add(last, "", "lines-after-end",
        std::to_string(deck_.leftoverLines) + " non-blank line" + (deck_.leftoverLines > 1 ? "s" : "") + " follow" +
            (deck_.leftoverLines > 1 ? "" : "s") + " the record that ends the run (first at line " +
            std::to_string(deck_.firstLeftoverLine) +
            ") and are never read. If another problem follows, its continuation code must be neither 0 nor the "
            "stage option; if a count was set to 0 (tie-backs, struts, curves), remove the records it counted, "
            "since the values after them have moved up by those lines.");
  }
  // A record that needed more values than its line held read on into the
  // next line, where a note (or the next record) stood: the run stops on
  // the first word it takes for a number.
  if (!deck_.readable && !deck_.missingProblem) {
    const std::string& e = deck_.error;
    const size_t quote = e.find(": '");
    // The pattern is a message containing ": '" with "' IS NOT A VALID" after it, where the quoted
    // text starts with a letter.
    if (quote != std::string::npos && e.find("' IS NOT A VALID", quote) != std::string::npos && quote + 3 < e.size()) {
      const char c = e[quote + 3];
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
        DeckWarning w;
        w.problem = deck_.problems.empty() ? 0 : deck_.problems.back().number;
        // The group is the text between "ERROR -- " and the first comma; a message without a comma
        // gives an empty group.
        w.group = e.rfind("ERROR -- ", 0) == 0 ? e.substr(9, e.find(',') == std::string::npos ? 0 : e.find(',') - 9)
                                               : std::string();
        w.line = deck_.errorLine;
        w.code = "annotation-read";
        w.message =
            "a word was read as a value: the record needs more values than stand before its note, so reading "
            "took the note (or the next line) for values. A value is missing on the record's line, or a count of "
            "the control record does not match the records given; torvek check lists where each value landed.";
        out_.push_back(std::move(w));
      }
    }
  }
  if (deck_.missingProblem && last != nullptr) {
    add(last, "continuationCode", "missing-problem",
        "the continuation code " + std::string(last->values.empty() ? "" : std::to_string(last->values[0].integer)) +
            " asks for another problem, but the file ends. Give 0 (or the stage option) to end the run here, or add "
            "the next problem.");
  }
}

}  // namespace

// Warnings come in problem order, each problem's in its check order, followed by the warnings
// about the deck as a whole.
std::vector<DeckWarning> deckWarnings(const DeckListing& deck, const RunResults* run) {
  std::vector<DeckWarning> out;
  Collector c(deck, out);
  for (const DeckProblem& prob : deck.problems) c.problem(prob, run);
  c.deckLevel();
  return out;
}

std::string formatWarning(const DeckWarning& w) {
  std::string s = "WARNING -- ";
  if (!w.group.empty()) {
    s += w.group + ", LINE " + std::to_string(w.line);
    if (!w.field.empty()) s += ", " + w.field;
    s += ": ";
  }
  return s + w.message;
}

}  // namespace torvek_app
