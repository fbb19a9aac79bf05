/*
 * Builds the design checks' input from the strength data of a wall model. designFromModel parses
 * the model text and returns with no input when no table anywhere holds a "strength" or "design"
 * key. Otherwise it reads the [design] limits, then, problem by problem, each wall section's
 * cross-section strength and each support's tie-back or strut strength, through Reader, which
 * converts quantities into the results' units and reports bad or unknown keys into the shared
 * Diagnostics. Nonlinear sections lacking their moments are noted with a thrust, keyed by problem
 * and cross-section number. Once everything has read without error, the deck text is parsed and
 * the moment-curvature generator fills those moments in.
 */
#include "model_design.h"

#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "design_formulas.h"
#include "moment_curvature.h"
#include "section_geometry.h"
#include "torvek/deck.h"
#include "units.h"

namespace torvek_model {

namespace {

using torvek_design::DesignInput;
using torvek_design::ProblemStrength;
using torvek_design::SectionStrength;
using torvek_design::StrutStrength;
using torvek_design::TieBackStrength;

// What a strength value measures, and its unit in the results' units of each
// system (what a bare number means).
enum class Q { Stress, Length, Depth, Area, Modulus, Inertia, Force, Moment, Number, SectionLength };

// Units code 2 gives SI; every other code, 0 and 1 included, gives the US units. Number gives an
// empty unit, which Reader::get uses to refuse a unit on a pure number.
std::string unitIn(Q q, int unitsCode) {
  const bool us = unitsCode != 2;
  switch (q) {
    case Q::Stress: return us ? "psi" : "kPa";
    case Q::Length: return us ? "in" : "m";
    case Q::Depth: return us ? "ft" : "m";
    case Q::Area: return us ? "in^2" : "m^2";
    case Q::Modulus: return us ? "in^3" : "m^3";
    case Q::Inertia: return us ? "in^4" : "m^4";
    case Q::Force: return us ? "lbf" : "kN";
    case Q::Moment: return us ? "lbf*in" : "kN*m";
    case Q::SectionLength: return us ? "in" : "mm";  // the deck's cross-section dimensions
    case Q::Number: return "";
  }
  return "";
}

// Reads the keys of one table, each once, and says which keys it does not
// know.
class Reader {
 public:
  // widthMetres is used only to scale a per-metre section modulus to the wall width one analysis
  // represents; 0 turns that off.
  Reader(const MNode& t, std::string where, int unitsCode, Diagnostics& d, double widthMetres = 0.0)
      : t_(t), where_(std::move(where)), units_(unitsCode), d_(d), width_(widthMetres) {}

  // A bare number is taken as already in unitIn(q). A string is split into value and unit and
  // converted to that unit. An absent key returns nullopt with no error; a bad value returns
  // nullopt and reports at its own line. With `positive`, zero and negative values are refused.
  std::optional<double> get(const std::string& key, Q q, bool positive = true) {
    seen_.insert(key);
    const MNode* n = t_.find(key);
    if (n == nullptr) return std::nullopt;
    std::optional<double> v;
    std::string error;
    const std::string unit = unitIn(q, units_);
    if (n->isNumber()) {
      v = n->asDouble();
    } else if (n->kind == MNode::Kind::String) {
      Quantity qv;
      if (splitQuantity(n->str, qv, error)) {
        if (qv.unit.empty()) {
          v = qv.value;
        } else if (unit.empty()) {
          error = "\"" + n->str + "\" has a unit, but this value is a pure number";
        } else {
          std::string e;
          v = convertUnit(qv.value, qv.unit, unit, e);
          // A section modulus per unit width of wall (cm3/m, in3/ft), for
          // the wall width one analysis represents.
          if (!v && q == Q::Modulus && width_ > 0.0) {
            // When the unit does not convert to the results unit, it is tried as that unit per
            // metre and multiplied by the width: 0.001 m^3 per metre over a 2 m wide wall gives
            // 0.002 m^3.
            std::string e2;
            if (auto perMetre = convertUnit(qv.value, qv.unit, unit + "/m", e2)) v = *perMetre * width_;
          }
          // The message is the first conversion's, not the per-metre try's.
          if (!v) error = "\"" + n->str + "\": " + e;
        }
      }
    } else {
      error = "is not a number or a number with its unit";
    }
    // The comma operator sets the error and drops the value in one statement; the finiteness test
    // runs before the sign test, so NaN reports as not finite.
    if (v && !std::isfinite(*v)) error = "is not a finite number", v.reset();
    if (v && positive && !(*v > 0.0)) error = "must be greater than zero", v.reset();
    // n is not null here, because an absent key returned earlier.
    if (!v) d_.error(n->line, where_ + ", " + key, error);
    return v;
  }
  // Marks the key as known without converting it, for keys the caller reads in its own way.
  const MNode* node(const std::string& key) {
    seen_.insert(key);
    return t_.find(key);
  }
  // Falls back to the table's own line when the key is absent.
  void error(const std::string& key, const std::string& what) {
    const MNode* n = t_.find(key);
    d_.error(n != nullptr ? n->line : t_.line, where_ + ", " + key, what);
  }
  // Call after every get and node call on this table: any key not asked for by then is reported as
  // an unknown field.
  void finish() {
    for (const auto& [k, v] : t_.items)
      if (seen_.count(k) == 0) d_.error(v.line, where_ + ", " + k, "unknown field");
  }
  const std::string& where() const { return where_; }

 private:
  const MNode& t_;
  std::string where_;
  int units_;
  Diagnostics& d_;
  double width_;
  std::set<std::string> seen_;
};

// A value of a table read elsewhere (already checked there), in `q`'s
// results unit; nullopt when absent.
std::optional<double> plain(const MNode& t, const std::string& key, Q q, int unitsCode) {
  // Reports nothing: every failure, unlike in Reader::get, is a bare nullopt. There is no
  // finiteness or sign check and no per-width modulus.
  const MNode* n = t.find(key);
  if (n == nullptr) return std::nullopt;
  if (n->isNumber()) return n->asDouble();
  if (n->kind != MNode::Kind::String) return std::nullopt;
  Quantity qv;
  std::string e;
  if (!splitQuantity(n->str, qv, e)) return std::nullopt;
  if (qv.unit.empty()) return qv.value;
  return convertUnit(qv.value, qv.unit, unitIn(q, unitsCode), e);
}

// A string type is returned as written; an integer 0 to 6 picks a name by position (3 gives
// "i_section"); anything else gives an empty string.
std::string typeWord(const MNode& cs) {
  const MNode* t = cs.find("type");
  if (t == nullptr) return "";
  if (t->kind == MNode::Kind::String) return t->str;
  static const char* elastic[] = {"general",   "circular_pipe", "rectangular_pipe", "i_section",
                                  "h_section", "aisc",          "sheet_piling"};
  if (t->kind == MNode::Kind::Integer && t->integer >= 0 && t->integer <= 6) return elastic[t->integer];
  return "";
}

// True for boolean true or for any nonzero integer.
bool isNonlinear(const MNode& cs) {
  const MNode* n = cs.find("nonlinear");
  return n != nullptr &&
         ((n->kind == MNode::Kind::Boolean && n->boolean) || (n->kind == MNode::Kind::Integer && n->integer != 0));
}

// A cross section's strength from its [strength] table and its geometry.
// `generated` receives the thrust at which a nonlinear section's moments
// are to come from the moment-curvature generator.
SectionStrength sectionStrength(const MNode& cs, const std::string& where, int unitsCode, double widthMetres,
                                Diagnostics& d, std::optional<double>& generated) {
  SectionStrength s;
  if (const MNode* nm = cs.find("name"); nm != nullptr && nm->kind == MNode::Kind::String) s.name = nm->str;
  const MNode* st = cs.find("strength");
  const std::string type = typeWord(cs);
  // A non-table strength is reported, and the section keeps only its name.
  if (st != nullptr && !st->isTable()) {
    d.error(st->line, where + ", strength", "is not a table ([strength])");
    return s;
  }
  // fy, S, Z and the shear area are inputs only: they become moments and a shear capacity below
  // and are not stored.
  std::optional<double> fy, S, Z, Av;
  if (st != nullptr) {
    Reader r(*st, where + ", strength", unitsCode, d, widthMetres);
    fy = r.get("fy", Q::Stress);
    S = r.get("S", Q::Modulus);
    Z = r.get("Z", Q::Modulus);
    Av = r.get("shear_area", Q::Area);
    s.yieldMoment = r.get("yield_moment", Q::Moment);
    s.plasticMoment = r.get("plastic_moment", Q::Moment);
    s.shearCapacity = r.get("shear_capacity", Q::Force);
    r.finish();
  }
  std::vector<std::string> how;
  // For a nonlinear section, only a missing yield or plastic moment calls for the generator. The
  // thrust comes from the first moment_curvature set, else the first axial_thrusts element, else
  // 0; `generated` is set even at 0.
  if (isNonlinear(cs)) {
    if (!s.yieldMoment || !s.plasticMoment) {
      double thrust = 0.0;
      if (const MNode* sets = cs.find("moment_curvature"); sets != nullptr && sets->isArray() && !sets->elems.empty())
        thrust = plain(sets->elems.front(), "axial_thrust", Q::Force, unitsCode).value_or(0.0);
      else if (const MNode* th = cs.find("axial_thrusts"); th != nullptr && th->isArray() && !th->elems.empty()) {
        // Wraps the bare array element in a table so plain can read and convert it by key.
        MNode holder = MNode::table();
        holder.set("t", th->elems.front());
        thrust = plain(holder, "t", Q::Force, unitsCode).value_or(0.0);
      }
      generated = thrust;
    }
  } else if (type == "circular_pipe" || type == "rectangular_pipe" || type == "i_section" || type == "h_section") {
    // A missing dimension counts as 0. An SI deck's millimetres become metres, so the moduli come
    // out in m^3 like Q::Modulus.
    auto dim = [&](const char* key) {
      double v = plain(cs, key, Q::SectionLength, unitsCode).value_or(0.0);
      return unitsCode == 2 ? v / 1000.0 : v;  // the deck's millimetres to metres
    };
    torvek_design::SteelModuli m;
    if (type == "circular_pipe") m = torvek_design::pipeModuli(dim("equivalent_diameter"), dim("internal_diameter"));
    if (type == "rectangular_pipe")
      m = torvek_design::boxModuli(dim("width"), dim("depth"), dim("internal_width"), dim("internal_depth"));
    if (type == "i_section" || type == "h_section")
      m = torvek_design::iShapeModuli(dim("width"), dim("depth"), dim("flange_thickness"), dim("web_thickness"));
    // Values given in [strength] win; a shape value is used only when positive and is recorded in
    // `how` for the source text.
    if (!S && m.S > 0.0) S = m.S, how.push_back("S from the shape");
    if (!Z && m.Z > 0.0) Z = m.Z, how.push_back("Z from the shape");
    if (!Av && m.shearArea > 0.0) Av = m.shearArea, how.push_back("shear area from the shape");
  }
  // Given moments win. Otherwise yield moment = fy·S: 36000 psi and 10 in^3 give 360000 lbf*in,
  // already the unit of Q::Moment.
  if (fy) {
    if (!s.yieldMoment && S) s.yieldMoment = *fy * *S;
    if (!s.plasticMoment && Z) s.plasticMoment = *fy * *Z;
    if (!s.shearCapacity && Av) s.shearCapacity = torvek_design::steelShearCapacity(*fy, *Av);
  } else if (S || Z || Av) {
    // Only reported when a [strength] table exists; shape-derived S, Z or shear area without fy go
    // unused silently.
    if (st != nullptr) d.error(st->line, where + ", strength", "give fy with S, Z or shear_area");
  }
  for (const std::string& h : how) s.source += (s.source.empty() ? "" : ", ") + h;
  return s;
}

// An integer type reads 1 as tie_back, 2 or more as strut, anything else as restraint. Restraints
// and untyped supports add nothing. Every tie-back and strut adds one entry, even without strength
// (given stays false).
void supportStrength(const MNode& sup, const std::string& where, int unitsCode, ProblemStrength& out, Diagnostics& d) {
  const MNode* typeNode = sup.find("type");
  std::string type = typeNode != nullptr && typeNode->kind == MNode::Kind::String ? typeNode->str : "";
  if (typeNode != nullptr && typeNode->kind == MNode::Kind::Integer)
    type = typeNode->integer == 1 ? "tie_back" : typeNode->integer >= 2 ? "strut" : "restraint";
  if (type == "restraint" || type.empty()) return;
  const MNode* st = sup.find("strength");
  if (st != nullptr && !st->isTable()) {
    d.error(st->line, where + ", strength", "is not a table ([support.strength])");
    // Nulled so the support still gets its entry, without strength.
    st = nullptr;
  }
  // unbonded_length is the fallback for a tie-back's free length and a strut's length.
  const double unbonded = plain(sup, "unbonded_length", Q::Depth, unitsCode).value_or(0.0);
  if (type == "tie_back") {
    TieBackStrength t;
    if (st != nullptr) {
      t.given = true;
      Reader r(*st, where + ", strength", unitsCode, d);
      const auto fpu = r.get("tendon_strength", Q::Stress);
      auto area = r.get("tendon_area", Q::Area);
      // The tendon area falls back to the support's own area.
      if (!area) area = plain(sup, "area", Q::Area, unitsCode);
      const auto factor = r.get("tendon_factor", Q::Number);
      const auto allowable = r.get("allowable_load", Q::Force);
      // When both are given the error is reported, but the tendon-strength branch below is the one
      // used.
      if (fpu && allowable) r.error("allowable_load", "give either tendon_strength or allowable_load, not both");
      if (factor && *factor > 1.0) r.error("tendon_factor", "is a share of the tendon's strength, at most 1");
      if (fpu && area) {
        // The default share is 0.6: 0.6 × 270000 psi × 0.5 in^2 gives 81000 lbf. to_string writes
        // "0.600000", cut to "0.60".
        const double f = factor.value_or(0.6);
        t.tendonCapacity = f * *fpu * *area;
        t.tendonSource = "F / (" + std::to_string(f).substr(0, 4) + " fpu A)";
      } else if (allowable) {
        t.tendonCapacity = *allowable;
        t.tendonSource = "F / allowable load";
      }
      t.bondLength = r.get("bond_length", Q::Depth);
      const auto tau = r.get("bond_stress", Q::Stress);
      const auto dia = r.get("bond_diameter", Q::Length);
      if (tau && dia) {
        // per unit bond length, in force per depth unit (lb/ft: 12 in to the foot)
        t.bondCapacity = *tau * torvek_design::kPi * *dia * (unitsCode == 2 ? 1.0 : 12.0);
      } else if (tau || dia) {
        r.error(tau ? "bond_diameter" : "bond_stress", "missing: the bond needs both its stress and its diameter");
      }
      t.freeLength = r.get("free_length", Q::Depth);
      if (!t.freeLength && unbonded > 0.0) t.freeLength = unbonded;
      r.finish();
    }
    out.tieBacks.push_back(t);
  } else {
    StrutStrength s;
    if (st != nullptr) {
      s.given = true;
      Reader r(*st, where + ", strength", unitsCode, d);
      s.fy = r.get("fy", Q::Stress);
      // E and the area come from the support itself, not from [strength], and are 0 when absent.
      s.E = plain(sup, "E", Q::Stress, unitsCode).value_or(0.0);
      s.area = plain(sup, "area", Q::Area, unitsCode).value_or(0.0);
      s.radius = r.get("radius_of_gyration", Q::Length);
      const auto I = r.get("I", Q::Inertia);
      if (I && s.radius) r.error("I", "give either I or radius_of_gyration, not both");
      // r = √(I/A): 100 in^4 over 4 in^2 gives 5 in. This needs a positive area; otherwise the
      // radius stays missing and is reported below.
      if (I && !s.radius && s.area > 0.0) s.radius = std::sqrt(*I / s.area);
      const auto length = r.get("length", Q::Depth);
      // The length is in depth units. In US, feet become inches (×12) to match the radius; in SI,
      // metres stay. With neither length nor unbonded length it is 0.
      s.length = length.value_or(unbonded) * (unitsCode == 2 ? 1.0 : 12.0);
      const auto K = r.get("effective_length_factor", Q::Number);
      // end_conditions names a K. An effective_length_factor given as well is reported, yet it
      // still overrides K at the next step.
      if (const MNode* ends = r.node("end_conditions")) {
        static const std::map<std::string, double> factors = {
            {"pinned", 1.0}, {"fixed", 0.65}, {"fixed_pinned", 0.8}, {"fixed_free", 2.1}};
        auto it = ends->kind == MNode::Kind::String ? factors.find(ends->str) : factors.end();
        if (it == factors.end())
          r.error("end_conditions", "is one of \"pinned\", \"fixed\", \"fixed_pinned\", \"fixed_free\"");
        else
          s.K = it->second;
        if (K) r.error("effective_length_factor", "give either end_conditions or effective_length_factor");
      }
      if (K) s.K = *K;
      if (!s.fy) r.error("fy", "missing: the strut's yield strength");
      if (!s.radius) r.error("radius_of_gyration", "missing: give radius_of_gyration or I");
      r.finish();
    }
    out.struts.push_back(s);
  }
}

// Searches every depth, tables inside arrays included, for a key named "strength" or "design".
bool hasStrength(const MNode& t) {
  for (const auto& [k, v] : t.items) {
    if (k == "strength" || k == "design") return true;
    if (v.isTable() && hasStrength(v)) return true;
    if (v.isArray())
      for (const MNode& e : v.elems)
        if (e.isTable() && hasStrength(e)) return true;
  }
  return false;
}

// "US" gives 1 and "SI" gives 2, another string gives 0, and an integer is taken as is.
int unitsOf(const MNode& problem) {
  const MNode* a = problem.find("analysis");
  const MNode* u = a != nullptr ? a->find("units") : nullptr;
  if (u == nullptr) return 0;
  if (u->kind == MNode::Kind::String) return u->str == "US" ? 1 : u->str == "SI" ? 2 : 0;
  return u->kind == MNode::Kind::Integer ? static_cast<int>(u->integer) : 0;
}

}  // namespace

bool designFromModel(const std::string& text, const std::string& name, const std::string& deckText,
                     std::optional<DesignInput>& result, Diagnostics& diag) {
  result.reset();
  diag.file = name;
  MNode root;
  std::string error;
  if (!parseModel(text, name, root, error)) {
    diag.errors.push_back(error);
    return false;
  }
  // No strength data anywhere: success with `result` left empty.
  if (!hasStrength(root)) return true;
  std::vector<MNode> problems;
  if (!modelProblems(root, problems, diag)) return false;
  DesignInput& design = result.emplace();
  // The first problem's units apply to every problem.
  design.unitsCode = problems.empty() ? 0 : unitsOf(problems.front());
  if (design.unitsCode != 1 && design.unitsCode != 2) {
    diag.error(0, "[design]", "the design checks need units \"US\" or \"SI\"");
    return false;
  }
  const int u = design.unitsCode;

  if (const MNode* dt = root.find("design")) {
    if (!dt->isTable()) {
      diag.error(dt->line, "design", "is not a table ([design])");
    } else {
      Reader r(*dt, "[design]", u, diag);
      design.maxDeflection = r.get("max_deflection", Q::Length);
      design.topDeflection = r.get("top_deflection", Q::Length);
      design.maxDeflectionRatio = r.get("max_deflection_ratio", Q::Number);
      design.topDeflectionRatio = r.get("top_deflection_ratio", Q::Number);
      r.finish();
    }
  }

  // Sections whose moments come from the generator: (problem, cross section number) -> thrust.
  std::map<std::pair<size_t, int>, double> generated;
  // Runs parallel to each problem's sections list, so a generated cross section can find every
  // wall section that uses it.
  std::vector<std::vector<int>> crossNumbers;  // per problem, the cross section of each wall section
  for (size_t k = 0; k < problems.size(); ++k) {
    const MNode& p = problems[k];
    ProblemStrength ps;
    crossNumbers.emplace_back();
    // The first problem's messages carry no prefix; later ones name their stage by its index.
    const std::string stage = k == 0 ? "" : "[[stage]] " + std::to_string(k) + ": ";
    const MNode* wall = p.find("wall");
    const double widthMetres =
        wall != nullptr ? plain(*wall, "width", Q::Length, u).value_or(0.0) * (u == 2 ? 1.0 : 0.0254) : 0.0;
    const MNode* crossList = p.find("cross_section");
    const MNode* sections = wall != nullptr ? wall->find("section") : nullptr;
    if (sections != nullptr && sections->isArray()) {
      int inlineNumber = 0;
      for (size_t j = 0; j < sections->elems.size(); ++j) {
        const MNode& ws = sections->elems[j];
        const MNode* cref = ws.find("cross_section");
        // A wall section without a cross section gets no strength entry and no entry in
        // crossNumbers.
        if (cref == nullptr) continue;
        const MNode* cs = nullptr;
        std::string where;
        int number = 0;
        if (cref->isTable()) {
          cs = cref;
          // Inline cross sections are numbered 1, 2, … in the order they appear within this
          // problem.
          number = ++inlineNumber;
          where = stage + "[[wall.section]] " + std::to_string(j + 1) + ", cross_section";
        } else if (cref->kind == MNode::Kind::Integer && crossList != nullptr && crossList->isArray() &&
                   cref->integer >= 1 && cref->integer <= static_cast<int64_t>(crossList->elems.size())) {
          // A reference is 1-based into [[cross_section]]. A non-integer or out-of-range reference
          // is skipped without a message.
          number = static_cast<int>(cref->integer);
          cs = &crossList->elems[static_cast<size_t>(number - 1)];
          where = stage + "[[cross_section]] " + std::to_string(number);
        }
        if (cs == nullptr) continue;
        std::optional<double> thrust;
        SectionStrength s = sectionStrength(*cs, where, u, widthMetres, diag, thrust);
        s.top = plain(ws, "top", Q::Depth, u).value_or(0.0);
        s.bottom = plain(ws, "bottom", Q::Depth, u).value_or(0.0);
        if (thrust) generated[{k, number}] = *thrust;
        ps.sections.push_back(std::move(s));
        crossNumbers.back().push_back(number);
      }
    }
    if (const MNode* sups = p.find("support"); sups != nullptr && sups->isArray()) {
      // The deck holds the tie-backs first, then the struts, each in the model's order.
      ProblemStrength anchors;
      // Each call appends to the tie-back or strut list by type, so each list keeps the model's
      // order within its kind.
      for (size_t j = 0; j < sups->elems.size(); ++j)
        supportStrength(sups->elems[j], stage + "[[support]] " + std::to_string(j + 1), u, anchors, diag);
      ps.tieBacks = std::move(anchors.tieBacks);
      ps.struts = std::move(anchors.struts);
    }
    design.problems.push_back(std::move(ps));
  }

  // The deck is read and the generator run only when nothing has failed so far.
  if (!generated.empty() && diag.errors.empty()) {
    const torvek::DeckSections deck = torvek::readDeckSectionsText(deckText);
    for (const auto& [at, thrust] : generated) {
      const auto [problem, number] = at;
      // An unreadable deck, a missing problem or cross section, or a section without geometry
      // leaves those moments missing, without a message.
      if (!deck.readable || problem >= deck.problems.size()) continue;
      const auto& crossSections = deck.problems[problem].crossSections;
      if (number < 1 || static_cast<size_t>(number) > crossSections.size()) continue;
      const torvek::DeckCrossSection& cs = crossSections[static_cast<size_t>(number - 1)];
      if (!torvek_app::hasGeometry(cs)) continue;
      const torvek_app::DeckSection section = torvek_app::sectionFromDeck(cs, u);
      if (!section.ok) continue;
      const torvek_sections::MomentCurvature mc = torvek_sections::momentCurvature(section.section, thrust);
      // The wall sections of this cross section.
      auto& strengths = design.problems[problem].sections;
      for (size_t j = 0; j < strengths.size(); ++j) {
        if (crossNumbers[problem][j] != number) continue;
        SectionStrength& s = strengths[j];
        // Only missing moments are filled, as magnitudes; the source text is replaced for every
        // matching wall section.
        if (!s.yieldMoment && mc.firstYield.found) s.yieldMoment = std::fabs(mc.firstYield.M);
        if (!s.plasticMoment && mc.nominal.found) s.plasticMoment = std::fabs(mc.nominal.M);
        s.source = "moments from the moment-curvature generator at its table's axial thrust";
      }
    }
  }
  // Any error, from any stage, leaves `result` empty.
  if (!diag.errors.empty()) result.reset();
  return diag.errors.empty();
}

}  // namespace torvek_model
