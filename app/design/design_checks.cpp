/*
 * Turns a run's results and the strength data into design checks, and into a list of what is
 * missing. checkRun goes through the problems in order and, for each one with stations, runs the
 * wall, tie-back, strut, deflection and passive checks. Each check builds CheckResult values with
 * make and hands them to one shared Governing, which keeps the result with the largest utilisation
 * under each key, so the reported checks are the worst over all stages. Gaps in the data go to
 * out.missing through addMissing, which drops duplicates. plannedChecks reads only the strength
 * data and lists, before any analysis, which checks will be made and which lack data.
 */
#include "design_checks.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "design_formulas.h"
#include "torvek/input_description.h"

namespace torvek_design {

using torvek::api::CheckResult;
using torvek::api::DesignChecks;
using torvek::api::ProblemResults;
using torvek::api::RunResults;

namespace {

// 1.5 m, the least length an anchor's free length must run past the active
// wedge, in the depth unit (ft or m).
double wedgeMinimum(int unitsCode) { return unitsCode == 1 ? 1.5 / 0.3048 : 1.5; }
// Depth unit to length unit (ft to in; m to m).
double depthToLength(int unitsCode) { return unitsCode == 1 ? 12.0 : 1.0; }

// Reads the written unit of a quantity in the run's unit system, so each check carries the unit
// its demand and capacity are in.
std::string unitOf(torvek::QuantityKind kind, int unitsCode) {
  return std::string(torvek::quantityDescription(kind).written.in(unitsCode));
}

// The governing result of each check (the largest utilisation over the
// problems), in the order the checks were first made.
class Governing {
 public:
  // Every result passes through here, so pass is set in one place: a utilisation of at most 1.0.
  // The first result under a key fixes its place in the list. A later result replaces it only when
  // its utilisation is strictly larger, so on a tie the earlier problem or station stays. For
  // example, bending_yield at 0.8 in problem 1 and 0.95 in problem 2 leaves the problem 2 result.
  void consider(const std::string& key, CheckResult c) {
    c.pass = c.utilisation <= 1.0;
    auto it = index_.find(key);
    if (it == index_.end()) {
      index_[key] = list_.size();
      list_.push_back(std::move(c));
    } else if (c.utilisation > list_[it->second].utilisation) {
      list_[it->second] = std::move(c);
    }
  }
  // Moves the list out, so call it once, after the last consider.
  std::vector<CheckResult> take() { return std::move(list_); }

 private:
  // Maps each key to its position in list_. Keys that include the anchor or strut name give each
  // support its own entry.
  std::map<std::string, size_t> index_;
  std::vector<CheckResult> list_;
};

CheckResult make(const char* id, const std::string& title, const std::string& item, int problem, double demand,
                 double capacity, const std::string& unit, const std::string& formula) {
  CheckResult c;
  c.id = id;
  c.title = title;
  c.item = item;
  c.problem = problem;
  c.demand = demand;
  c.capacity = capacity;
  // Utilisation is demand over capacity: 50 against 200 gives 0.25. A capacity of zero or less
  // gives infinity when there is demand and 0 when there is none, so a zero capacity never reads
  // as passing under load.
  c.utilisation = capacity > 0.0 ? demand / capacity : (demand > 0.0 ? INFINITY : 0.0);
  c.unit = unit;
  c.formula = formula;
  return c;
}

// Adds a message only once, so a gap that recurs in every problem is listed once.
void addMissing(std::vector<std::string>& missing, const std::string& what) {
  if (std::find(missing.begin(), missing.end(), what) == missing.end()) missing.push_back(what);
}

// The smallest friction angle of the soil behind the wall above the
// excavation base: the flattest wedge face, the longest reach.
double wedgeFrictionAngle(const ProblemResults& p, double H) {
  // Starts at 90 so that the first layer counted sets the minimum. When no layer's top is at or
  // above the base, the result is 0.
  double phi = 90.0;
  bool any = false;
  for (const auto& s : p.soilLayers) {
    // Layers whose top lies below the excavation base are outside the wedge.
    if (s.top > H) continue;
    phi = std::min(phi, s.phi);
    any = true;
  }
  return any ? phi : 0.0;
}

// Checks bending at first yield, bending at the plastic moment and shear at every station, against
// each section whose depth range holds that station. It also records, per station, the largest
// bending utilisations in out.bending.
void wallChecks(const ProblemResults& p, const ProblemStrength& strength, Governing& g, DesignChecks& out) {
  const int u = p.unitsCode;
  const std::string momentUnit = unitOf(torvek::QuantityKind::Moment, u);
  const std::string forceUnit = unitOf(torvek::QuantityKind::Force, u);
  bool anyYield = false, anyPlastic = false, anyShear = false;
  // A wall check is reported missing only when no section of the problem gives its capacity.
  for (const auto& s : strength.sections) {
    anyYield = anyYield || s.yieldMoment.has_value();
    anyPlastic = anyPlastic || s.plasticMoment.has_value();
    anyShear = anyShear || s.shearCapacity.has_value();
  }
  if (strength.sections.empty() || !anyYield)
    addMissing(out.missing,
               "bending at first yield: give fy and S (or the section's geometry) in the cross "
               "section's [strength]");
  if (strength.sections.empty() || !anyPlastic)
    addMissing(out.missing,
               "bending at the plastic or nominal moment: give fy and Z in the cross section's "
               "[strength]");
  if (strength.sections.empty() || !anyShear)
    addMissing(out.missing,
               "wall shear: give fy and shear_area (or shear_capacity) in the cross section's "
               "[strength]");
  for (const auto& st : p.stations) {
    // At a boundary between two sections the weaker one governs.
    double uy = 0.0, up = 0.0;
    for (const auto& s : strength.sections) {
      // The 1e-9 tolerance lets a station lying exactly on a section's top or bottom fall inside
      // it, so a boundary station is checked against both sections.
      if (st.depth < s.top - 1e-9 || st.depth > s.bottom + 1e-9) continue;
      const double M = std::fabs(st.moment), V = std::fabs(st.shear);
      if (s.yieldMoment) {
        CheckResult c = make("bending_yield", "wall bending, first yield", "wall", p.index, M, *s.yieldMoment,
                             momentUnit, "|M| / My");
        c.hasLocation = true, c.depth = st.depth, c.station = st.station;
        // Taking the maximum over every section that holds the station is how the boundary rule
        // above is kept.
        uy = std::max(uy, c.utilisation);
        g.consider("bending_yield", c);
      }
      if (s.plasticMoment) {
        CheckResult c = make("bending_plastic", "wall bending, plastic or nominal moment", "wall", p.index, M,
                             *s.plasticMoment, momentUnit, "|M| / Mp");
        c.hasLocation = true, c.depth = st.depth, c.station = st.station;
        up = std::max(up, c.utilisation);
        g.consider("bending_plastic", c);
      }
      if (s.shearCapacity) {
        CheckResult c = make("shear", "wall shear", "wall", p.index, V, *s.shearCapacity, forceUnit, "|V| / Vn");
        c.hasLocation = true, c.depth = st.depth, c.station = st.station;
        g.consider("shear", c);
      }
    }
    // The per-station row is kept whenever any section gives a bending capacity; it shows 0 where
    // no such section covers this station.
    if (anyYield || anyPlastic) out.bending.push_back({p.index, st.station, st.depth, uy, up});
  }
}

// Runs only when some limit is given; otherwise it records one missing message and returns.
void deflectionChecks(const ProblemResults& p, const DesignInput& in, Governing& g, DesignChecks& out) {
  if (!in.maxDeflection && !in.topDeflection && !in.maxDeflectionRatio && !in.topDeflectionRatio) {
    addMissing(out.missing,
               "deflection: give max_deflection or top_deflection (a length, or a fraction of the "
               "retained height) in [design]");
    return;
  }
  const std::string unit = unitOf(torvek::QuantityKind::WallLength, p.unitsCode);
  // A limit as a fraction of the retained height needs the excavation depth,
  // which a problem without wall information does not give.
  const bool heightKnown = p.excavationDepth.has_value() && *p.excavationDepth > 0.0;
  // A ratio limit without a height is reported, but an absolute limit given alongside it is still
  // checked below.
  if (!heightKnown && (in.maxDeflectionRatio || in.topDeflectionRatio))
    addMissing(out.missing, "deflection as a fraction of the retained height in problem " + std::to_string(p.index) +
                                ": the problem gives no excavation depth");
  // Ratios apply to the height in the length unit of the deflections. For example, 10 ft becomes
  // 120 in, so a ratio of 0.005 gives a limit of 0.6 in; in SI the factor is 1.
  const double H = heightKnown ? *p.excavationDepth * depthToLength(p.unitsCode) : 0.0;
  // The limit is the smaller of the absolute value and the ratio times H. A ratio without a known
  // height leaves only the absolute value; with neither, the limit stays infinite.
  auto limit = [&](const std::optional<double>& absolute, const std::optional<double>& ratio) {
    double l = INFINITY;
    if (absolute) l = std::min(l, *absolute);
    if (ratio && heightKnown) l = std::min(l, *ratio * H);
    return l;
  };
  // An infinite limit (only a ratio, with no height) skips the check. The top is the first
  // station, which checkRun ensures exists.
  if ((in.topDeflection || in.topDeflectionRatio) && std::isfinite(limit(in.topDeflection, in.topDeflectionRatio))) {
    const auto& top = p.stations.front();
    CheckResult c =
        make("deflection_top", "deflection at the top of the wall", "wall", p.index, std::fabs(top.deflection),
             limit(in.topDeflection, in.topDeflectionRatio), unit, "|y(top)| / limit");
    c.hasLocation = true, c.depth = top.depth, c.station = top.station;
    g.consider("deflection_top", c);
  }
  if ((in.maxDeflection || in.maxDeflectionRatio) && std::isfinite(limit(in.maxDeflection, in.maxDeflectionRatio))) {
    // Uses the maximum deflection and its location as the results report them, not a search over
    // the stations.
    const auto& m = p.maxDeflection;
    CheckResult c = make("deflection_max", "largest deflection of the wall", "wall", p.index, std::fabs(m.value),
                         limit(in.maxDeflection, in.maxDeflectionRatio), unit, "|y|max / limit");
    c.hasLocation = true, c.depth = m.depth, c.station = m.station;
    g.consider("deflection_max", c);
  }
}

// The soil reaction at each station with a p-y curve against the curve's
// ultimate resistance (its largest |p|), and the sum of both along the wall.
void passiveChecks(const ProblemResults& p, Governing& g) {
  const std::string unit = unitOf(torvek::QuantityKind::ForcePerLength, p.unitsCode);
  // The ultimate resistance per station is the largest |p| over every curve at that station, so
  // when two curves share a station the greater one is kept.
  std::map<int, double> ultimate;
  for (const auto& c : p.pyCurves) {
    double pu = 0.0;
    for (double v : c.p) pu = std::max(pu, std::fabs(v));
    ultimate[c.station] = std::max(ultimate[c.station], pu);
  }
  double reactionSum = 0.0, ultimateSum = 0.0;
  for (const auto& st : p.stations) {
    auto it = ultimate.find(st.station);
    // Stations without a curve, or with a zero ultimate, are left out of both the station checks
    // and the sums.
    if (it == ultimate.end() || it->second <= 0.0) continue;
    const double r = std::fabs(st.soilReaction);
    reactionSum += r;
    ultimateSum += it->second;
    CheckResult c = make("passive_station", "mobilised passive resistance at a station", "soil", p.index, r, it->second,
                         unit, "|p| / pult");
    c.hasLocation = true, c.depth = st.depth, c.station = st.station;
    g.consider("passive_station", c);
  }
  // The total compares summed demands with summed capacities. For example, reactions 30 and 10
  // against ultimates 60 and 40 give 40/100 = 0.4, below the station maximum of 0.5.
  if (ultimateSum > 0.0) {
    g.consider("passive_total", make("passive_total", "mobilised passive resistance in total", "soil", p.index,
                                     reactionSum, ultimateSum, unit, "sum |p| / sum pult"));
  }
}

// Pairs the k-th tie-back of the results with the k-th strength entry of the problem, by position,
// and checks its tendon, bond length and free length. Each anchor gets its own keys, so its
// governing result is kept apart from the others.
void tieBackChecks(const ProblemResults& p, const ProblemStrength& strength, Governing& g, DesignChecks& out) {
  const int u = p.unitsCode;
  const std::string forceUnit = unitOf(torvek::QuantityKind::Force, u);
  const std::string depthUnit = unitOf(torvek::QuantityKind::Depth, u);
  for (size_t k = 0; k < p.tieBacks.size(); ++k) {
    const auto& a = p.tieBacks[k];
    const std::string item = "tie-back " + std::to_string(a.number);
    const TieBackStrength* s = k < strength.tieBacks.size() ? &strength.tieBacks[k] : nullptr;
    if (s == nullptr || !s->given) {
      addMissing(out.missing, item + ": give its [support.strength] (tendon, bond and free lengths)");
      continue;
    }
    // Every check of the anchor uses the magnitude of its force.
    const double F = std::fabs(a.FA);
    if (s->tendonCapacity) {
      g.consider("tendon " + item, make("tendon", "tie-back force against the tendon's capacity", item, p.index, F,
                                        *s->tendonCapacity, forceUnit, s->tendonSource));
    } else {
      addMissing(out.missing, item + " tendon: give tendon_strength (with tendon_area) or allowable_load");
    }
    if (s->bondLength && s->bondCapacity) {
      // The bond check compares lengths. The required length (F over the bond capacity per length)
      // is the demand and the given bond length is the capacity: 100 kN at 50 kN/m needs 2 m, and
      // 4 m given reads 0.5.
      g.consider("bond " + item,
                 make("bond_length", "bond length", item, p.index, requiredBondLength(F, *s->bondCapacity),
                      *s->bondLength, depthUnit, "F / (tau pi d) / Lb"));
    } else {
      addMissing(out.missing, item + " bond: give bond_length, bond_stress and bond_diameter");
    }
    if (!p.excavationDepth || !s->freeLength) {
      addMissing(out.missing, item + " free length: the problem gives no excavation depth (no wall information)");
    } else {
      // The excavation depth and the wedge minimum stay in the depth unit, the unit of the free
      // length.
      const double H = *p.excavationDepth;
      const WedgeReach w = wedgeReach(H, a.depth, a.angle, wedgeFrictionAngle(p, H), wedgeMinimum(u));
      g.consider("free " + item, make("free_length", "free length past the active wedge", item, p.index, w.required,
                                      *s->freeLength, depthUnit, "(s to the wedge + max(1.5 m, H/5)) / Lfree"));
    }
  }
}

// Checks each strut, paired by position with its strength entry, against its column capacity, Fcr
// times the area. If fy or the radius is missing, or the area, E or length is not positive, the
// strut is reported missing rather than computed.
void strutChecks(const ProblemResults& p, const ProblemStrength& strength, Governing& g, DesignChecks& out) {
  const std::string forceUnit = unitOf(torvek::QuantityKind::Force, p.unitsCode);
  for (size_t k = 0; k < p.struts.size(); ++k) {
    const auto& a = p.struts[k];
    const std::string item = "strut " + std::to_string(a.number);
    const StrutStrength* s = k < strength.struts.size() ? &strength.struts[k] : nullptr;
    if (s == nullptr || !s->given || !s->fy || !s->radius || s->area <= 0.0 || s->E <= 0.0 || s->length <= 0.0) {
      addMissing(out.missing, item + ": give fy and the radius of gyration (or I) in its [support.strength]");
      continue;
    }
    const double Fe = eulerStress(s->E, s->K, s->length, *s->radius);
    const double Fcr = columnStress(*s->fy, Fe);
    // The formula text follows the same 0.44 Fy threshold that columnStress uses, so the words
    // match the branch that produced Fcr.
    g.consider("strut " + item,
               make("strut_buckling", "strut force against its column capacity", item, p.index, std::fabs(a.FA),
                    Fcr * s->area, forceUnit, Fe >= 0.44 * *s->fy ? "F / (0.658^(Fy/Fe) Fy A)" : "F / (0.877 Fe A)"));
  }
}

}  // namespace

// Problems without results or stations are listed in missing and skipped, which also guarantees
// that the checks below find a first station. Problems are paired with the strength data by
// position.
DesignChecks checkRun(const RunResults& run, const DesignInput& input) {
  DesignChecks out;
  out.unitsCode = input.unitsCode;
  Governing g;
  for (size_t k = 0; k < run.problems.size(); ++k) {
    const ProblemResults& p = run.problems[k];
    if (!p.hasResults || p.stations.empty()) {
      out.missing.push_back("problem " + std::to_string(p.index) + " (" + p.heading + "): no results to check (" +
                            (p.outcome.empty() ? "not analysed" : p.outcome) + ")");
      continue;
    }
    // A problem beyond the strength data is checked against empty strength, so its wall and
    // support checks all report missing data.
    static const ProblemStrength none;
    const ProblemStrength& strength = k < input.problems.size() ? input.problems[k] : none;
    // The order of these calls fixes the order in which check keys first appear, and so the order
    // of out.checks.
    wallChecks(p, strength, g, out);
    tieBackChecks(p, strength, g, out);
    strutChecks(p, strength, g, out);
    deflectionChecks(p, input, g, out);
    passiveChecks(p, g);
  }
  // Governing is filled over every problem before its list is taken.
  out.checks = g.take();
  if (run.problems.size() > 1)
    out.notes.push_back("every problem (stage) of the run is checked; each check shows the one that governs");
  return out;
}

// The wall checks count once for the whole deck if any section of any problem gives their
// capacity. Support entries are named by their position, and add drops repeats across problems.
PlannedChecks plannedChecks(const DesignInput& input) {
  PlannedChecks out;
  auto add = [](std::vector<std::string>& list, const std::string& s) {
    if (std::find(list.begin(), list.end(), s) == list.end()) list.push_back(s);
  };
  bool yield = false, plastic = false, shear = false;
  for (size_t k = 0; k < input.problems.size(); ++k) {
    const ProblemStrength& p = input.problems[k];
    for (const SectionStrength& s : p.sections) {
      yield = yield || s.yieldMoment.has_value();
      plastic = plastic || s.plasticMoment.has_value();
      shear = shear || s.shearCapacity.has_value();
    }
    for (size_t j = 0; j < p.tieBacks.size(); ++j) {
      const TieBackStrength& t = p.tieBacks[j];
      const std::string item = "tie-back " + std::to_string(j + 1);
      if (!t.given) {
        add(out.missing, item + ": tendon, bond and free length (give its [support.strength])");
        continue;
      }
      if (t.tendonCapacity)
        add(out.made, item + ": force against the tendon's capacity");
      else
        add(out.missing, item + " tendon: give tendon_strength (with tendon_area) or allowable_load");
      if (t.bondLength && t.bondCapacity)
        add(out.made, item + ": bond length");
      else
        add(out.missing, item + " bond: give bond_length, bond_stress and bond_diameter");
      if (t.freeLength) add(out.made, item + ": free length past the active wedge");
    }
    for (size_t j = 0; j < p.struts.size(); ++j) {
      const StrutStrength& s = p.struts[j];
      const std::string item = "strut " + std::to_string(j + 1);
      if (s.given && s.fy && s.radius && s.length > 0.0)
        add(out.made, item + ": force against its column capacity");
      else
        add(out.missing, item + ": give fy and the radius of gyration (or I) in its [support.strength]");
    }
  }
  // Inserting at the front puts the wall checks ahead of the support entries gathered above. First
  // yield comes first, and the plastic moment goes right after it when first yield is present.
  if (yield)
    out.made.insert(out.made.begin(), "wall bending, first yield");
  else
    out.missing.insert(out.missing.begin(),
                       "wall bending, first yield: give fy and S in the cross section's [strength]");
  if (plastic)
    out.made.insert(out.made.begin() + (yield ? 1 : 0), "wall bending, plastic or nominal moment");
  else
    out.missing.push_back("wall bending, plastic moment: give fy and Z in the cross section's [strength]");
  if (shear)
    out.made.push_back("wall shear");
  else
    out.missing.push_back("wall shear: give fy and shear_area (or shear_capacity) in the cross section's [strength]");
  if (input.maxDeflection || input.maxDeflectionRatio) out.made.push_back("largest deflection against its limit");
  if (input.topDeflection || input.topDeflectionRatio) out.made.push_back("top deflection against its limit");
  if (!input.maxDeflection && !input.maxDeflectionRatio && !input.topDeflection && !input.topDeflectionRatio)
    out.missing.push_back("deflection: give max_deflection or top_deflection (or their _ratio) in [design]");
  // The passive checks need no strength data, so they are always listed.
  out.made.push_back("mobilised passive resistance, where the analysis has p-y curves");
  return out;
}

}  // namespace torvek_design
