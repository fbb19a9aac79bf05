#include "moment_curvature.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace torvek_sections {

void resultants(const Section& s, double eps0, double phi, double& N, double& M) {
  N = M = 0.0;
  for (const Fibre& f : s.fibres()) {
    const double force = s.materials[static_cast<size_t>(f.material)].stress(eps0 + phi * f.y) * f.area;
    N += force;
    M += force * f.y;
  }
}

namespace {

// A force below which the axial force counts as balanced: a millionth of a
// millionth of what the section's parts could carry at their strengths.
double forceScale(const Section& s) {
  double scale = 0.0;
  for (const Fibre& f : s.fibres()) {
    const Material& m = s.materials[static_cast<size_t>(f.material)];
    double strength = 0.0;
    switch (m.role) {
      case Role::Concrete:
      case Role::ConfinedCore: strength = std::max(m.concrete.fc, m.concrete.fcc); break;
      case Role::Bar:
      case Role::StructuralSteel: strength = std::max(m.steel.fy, m.steel.fu); break;
      case Role::Strand: strength = m.strand.fpu; break;
    }
    scale += std::fabs(f.area) * strength;
  }
  return scale > 0.0 ? scale : 1.0;
}

}  // namespace

bool solveAxis(const Section& s, double phi, double thrust, double guess, double& eps0) {
  const double depth = s.yMax() - s.yMin();
  const double tol = 1e-12 * forceScale(s);
  auto F = [&](double e) {
    double N = 0.0, M = 0.0;
    resultants(s, e, phi, N, M);
    return N - thrust;
  };
  double a = guess, fa = F(a);
  if (std::fabs(fa) <= tol) {
    eps0 = a;
    return true;
  }
  // Widen from the previous strain in the direction that raises or lowers
  // the axial force, until its sign changes: the nearest root, the one the
  // curve continues on.
  const double dir = fa < 0.0 ? 1.0 : -1.0;
  double step = std::max(1e-7, 1e-3 * std::fabs(phi) * depth);
  double b = a, fb = fa;
  bool bracketed = false;
  for (int k = 0; k < 200 && std::fabs(b) <= 1.0; ++k) {
    a = b;
    fa = fb;
    b = a + dir * step;
    fb = F(b);
    if ((fa < 0.0) != (fb < 0.0) || std::fabs(fb) <= tol) {
      bracketed = true;
      break;
    }
    step *= 2.0;
  }
  if (!bracketed) return false;
  if (std::fabs(fb) <= tol) {
    eps0 = b;
    return true;
  }
  // Regula falsi, Illinois variant: the end kept twice has its value halved.
  int side = 0;
  for (int k = 0; k < 200; ++k) {
    double c = (a * fb - b * fa) / (fb - fa);
    if (!(c > std::min(a, b) && c < std::max(a, b))) c = 0.5 * (a + b);
    const double fc = F(c);
    if (std::fabs(fc) <= tol || std::fabs(b - a) <= 1e-16 * std::max(1.0, std::fabs(c))) {
      eps0 = c;
      return true;
    }
    if ((fc < 0.0) == (fb < 0.0)) {
      b = c;
      fb = fc;
      if (side == -1) fa *= 0.5;
      side = -1;
    } else {
      a = c;
      fa = fc;
      if (side == 1) fb *= 0.5;
      side = 1;
    }
  }
  eps0 = 0.5 * (a + b);
  return true;
}

namespace {

struct State {
  double phi = 0.0, eps0 = 0.0, M = 0.0;
  bool ok = false;
};

// The limit states and key points of a section, each as a margin that is
// negative before the state and reaches zero at it.
class Conditions {
 public:
  Conditions(const Section& s, const AnalysisOptions& o) : s_(s) {
    const double inf = std::numeric_limits<double>::infinity();
    double yLow = inf, yHigh = -inf;
    for (size_t m = 0; m < s.materials.size(); ++m) {
      const Material& mat = s.materials[m];
      const int mi = static_cast<int>(m);
      if (!(s.materialYMax(mi) >= s.materialYMin(mi))) continue;
      if (mat.role == Role::Concrete || mat.role == Role::ConfinedCore) {
        hasConcrete = true;
        if (s.materialYMin(mi) < yLow) {
          yLow = s.materialYMin(mi);
          crackMaterial_ = mi;
        }
        if (s.materialYMax(mi) > yHigh) {
          yHigh = s.materialYMax(mi);
          topMaterial_ = mi;
        }
        if (mat.role == Role::ConfinedCore) {
          hasCore = true;
          coreTop_ = s.materialYMax(mi);
          coreCrush_ = mat.concrete.epsCu;
        }
      } else if (mat.role == Role::StructuralSteel) {
        const double limit = mat.steel.ruptureStrain > 0.0 ? mat.steel.ruptureStrain : o.steelStrainLimit;
        steelParts_.push_back({s.materialYMin(mi), s.materialYMax(mi), mat.steel.yieldStrain(), limit});
        hasTensionSteel = true;
      }
    }
    for (const Point& p : s.points) {
      const Material& mat = s.materials[static_cast<size_t>(p.material)];
      if (!(p.area > 0.0)) continue;
      hasTensionSteel = true;
      if (mat.role == Role::Strand)
        strands_.push_back({p.y, mat.strand.prestrain, 0.01, mat.strand.epsPu});
      else
        bars_.push_back({p.y, mat.steel.yieldStrain(), mat.steel.ruptureStrain});
    }
    if (hasConcrete) {
      yTension_ = yLow;
      yTop_ = yHigh;
      const Concrete& top = s.materials[static_cast<size_t>(topMaterial_)].concrete;
      peakStrain_ = top.confined ? s.materials[static_cast<size_t>(crackMaterial_)].concrete.eps0 : top.eps0;
      nominalStrain_ = top.confined ? std::max(0.003, top.eps0) : top.epsCu;
      crackStrain_ = s.materials[static_cast<size_t>(crackMaterial_)].concrete.crackingStrain();
    }
  }

  bool hasConcrete = false, hasCore = false, hasTensionSteel = false;

  double decompression(const State& st) const { return -(st.eps0 + st.phi * yTension_); }
  double cracking(const State& st) const {
    return crackStrain_ > 0.0 ? -(st.eps0 + st.phi * yTension_) / crackStrain_ - 1.0 : -1.0;
  }
  double nominal(const State& st) const { return (st.eps0 + st.phi * yTop_) / nominalStrain_ - 1.0; }

  double firstYield(const State& st, std::string* what = nullptr) const {
    double g = -std::numeric_limits<double>::infinity();
    auto take = [&](double v, const char* w) {
      if (v > g) {
        g = v;
        if (what) *what = w;
      }
    };
    for (const auto& b : bars_)
      if (b.yieldStrain > 0.0) take(-(st.eps0 + st.phi * b.y) / b.yieldStrain - 1.0, "tension reinforcement yields");
    for (const auto& p : strands_)
      take((p.prestrain - (st.eps0 + st.phi * p.y)) / p.yieldStrain - 1.0, "strand reaches 1 % strain");
    for (const auto& sp : steelParts_) {
      if (!(sp.yieldStrain > 0.0)) continue;
      const double e = std::max(std::fabs(st.eps0 + st.phi * sp.yMin), std::fabs(st.eps0 + st.phi * sp.yMax));
      take(e / sp.yieldStrain - 1.0, "structural steel yields");
    }
    if (hasConcrete && peakStrain_ > 0.0)
      take((st.eps0 + st.phi * yTop_) / peakStrain_ - 1.0, "concrete reaches the strain of its peak stress");
    return g;
  }

  double ultimate(const State& st, std::string* what = nullptr) const {
    double g = -std::numeric_limits<double>::infinity();
    auto take = [&](double v, const char* w) {
      if (v > g) {
        g = v;
        if (what) *what = w;
      }
    };
    if (hasConcrete && !hasTensionSteel) take(cracking(st), "plain concrete cracks");
    if (hasCore)
      take((st.eps0 + st.phi * coreTop_) / coreCrush_ - 1.0, "confined core crushes");
    else if (hasConcrete)
      take(nominal(st), "concrete crushes");
    for (const auto& b : bars_)
      if (b.rupture > 0.0) take(std::fabs(st.eps0 + st.phi * b.y) / b.rupture - 1.0, "reinforcement ruptures");
    for (const auto& p : strands_)
      if (p.rupture > 0.0) take((p.prestrain - (st.eps0 + st.phi * p.y)) / p.rupture - 1.0, "strand ruptures");
    for (const auto& sp : steelParts_) {
      const double e = std::max(std::fabs(st.eps0 + st.phi * sp.yMin), std::fabs(st.eps0 + st.phi * sp.yMax));
      take(e / sp.limit - 1.0, "structural steel reaches its strain limit");
    }
    return g;
  }

  // The curvature at which the section's first elastic limit is reached
  // without thrust, roughly: it sets the size of the first step.
  double referenceCurvature() const {
    const double half = 0.5 * (s_.yMax() - s_.yMin());
    double eps = hasConcrete ? crackStrain_ : 0.0;
    if (!(eps > 0.0)) {
      eps = std::numeric_limits<double>::infinity();
      for (const auto& sp : steelParts_) eps = std::min(eps, sp.yieldStrain);
      for (const auto& b : bars_) eps = std::min(eps, b.yieldStrain);
      if (!std::isfinite(eps) || !(eps > 0.0)) eps = 0.001;
    }
    return eps / half;
  }

 private:
  struct Bar {
    double y, yieldStrain, rupture;
  };
  struct StrandPoint {
    double y, prestrain, yieldStrain, rupture;
  };
  struct SteelPart {
    double yMin, yMax, yieldStrain, limit;
  };
  const Section& s_;
  int crackMaterial_ = 0, topMaterial_ = 0;
  double yTension_ = 0.0, yTop_ = 0.0, coreTop_ = 0.0, coreCrush_ = 0.0;
  double peakStrain_ = 0.0, nominalStrain_ = 0.003, crackStrain_ = 0.0;
  std::vector<Bar> bars_;
  std::vector<StrandPoint> strands_;
  std::vector<SteelPart> steelParts_;
};

}  // namespace

MomentCurvature momentCurvature(const Section& s, double thrust, const AnalysisOptions& options) {
  MomentCurvature out;
  out.thrust = thrust;
  const Conditions cond(s, options);

  auto solveAt = [&](double phi, double guess) {
    State st;
    st.phi = phi;
    st.ok = solveAxis(s, phi, thrust, guess, st.eps0);
    if (st.ok) {
      double N = 0.0;
      resultants(s, st.eps0, phi, N, st.M);
    }
    return st;
  };

  State start = solveAt(0.0, 0.0);
  if (!start.ok) {
    out.note = "the section cannot carry the axial thrust";
    return out;
  }
  out.solved = true;
  // A moment left at zero curvature by rounding is no moment.
  if (std::fabs(start.M) < 1e-9 * forceScale(s) * (s.yMax() - s.yMin())) start.M = 0.0;
  out.points.push_back({0.0, start.M, start.eps0});

  // Halving between a state before a condition and one at or past it.
  auto locate = [&](const State& before, const State& after, const std::function<double(const State&)>& g) {
    State lo = before, hi = after;
    for (int k = 0; k < 60; ++k) {
      const double mid = 0.5 * (lo.phi + hi.phi);
      if (!(mid > lo.phi && mid < hi.phi)) break;
      State st = solveAt(mid, lo.eps0);
      if (!st.ok || g(st) >= 0.0)
        hi = st.ok ? st : hi;
      else
        lo = st;
      if (!st.ok) break;
    }
    return hi;
  };
  auto record = [](KeyPoint& kp, const State& st, const std::string& what) {
    kp.found = true;
    kp.phi = st.phi;
    kp.M = st.M;
    kp.what = what;
  };

  const bool compressedAtRest = cond.hasConcrete && cond.decompression(start) < 0.0;
  // Conditions met already at zero curvature (a thrust that yields or
  // crushes on its own) are key points at zero curvature.
  std::string what;
  if (cond.hasConcrete && cond.cracking(start) >= 0.0) record(out.cracking, start, "cracked by the thrust");
  if (cond.firstYield(start, &what) >= 0.0) record(out.firstYield, start, what);

  const double phi1 = options.firstStep * cond.referenceCurvature();
  State prev = start;
  double peak = std::max(0.0, start.M);
  bool dropWatch = false;
  double dropLevel = 0.0;
  const int capacity = options.maxPoints - 6;  // room for the key points
  int steps = 0;
  for (double phi = phi1;; phi *= options.growth) {
    if (static_cast<int>(out.points.size()) >= capacity || ++steps > 10000) {
      out.note = "the curve reached the table's capacity before the ultimate state";
      out.ultimate = {};
      record(out.ultimate, prev, "end of the table");
      break;
    }
    State st = solveAt(phi, prev.eps0);
    if (!st.ok) {
      // The thrust can no longer be carried: the ultimate lies between.
      State lo = prev, hi = st;
      for (int k = 0; k < 60; ++k) {
        const double mid = 0.5 * (lo.phi + hi.phi);
        State m = solveAt(mid, lo.eps0);
        if (m.ok)
          lo = m;
        else
          hi = m;
      }
      if (lo.phi > prev.phi) out.points.push_back({lo.phi, lo.M, lo.eps0});
      record(out.ultimate, lo, "the section can no longer carry the thrust");
      out.note = out.ultimate.what;
      break;
    }
    std::vector<State> keys;
    if (compressedAtRest && !out.decompression.found && cond.decompression(st) >= 0.0) {
      State k = locate(prev, st, [&](const State& x) { return cond.decompression(x); });
      record(out.decompression, k, "tension face back to zero strain");
      keys.push_back(k);
    }
    if (cond.hasConcrete && !out.cracking.found && cond.cracking(st) >= 0.0) {
      State k = locate(prev, st, [&](const State& x) { return cond.cracking(x); });
      record(out.cracking, k, "extreme tension concrete reaches its rupture strength");
      keys.push_back(k);
    }
    if (!out.firstYield.found && cond.firstYield(st) >= 0.0) {
      State k = locate(prev, st, [&](const State& x) { return cond.firstYield(x); });
      cond.firstYield(k, &what);
      record(out.firstYield, k, what);
      keys.push_back(k);
      if (cond.hasTensionSteel) {
        dropWatch = true;
        peak = k.M;  // the drop counts from the yielded section's moments
      }
    }
    if (cond.hasConcrete && !out.nominal.found && cond.nominal(st) >= 0.0) {
      State k = locate(prev, st, [&](const State& x) { return cond.nominal(x); });
      record(out.nominal, k, "extreme concrete reaches its crushing strain");
      keys.push_back(k);
    }
    bool ultimate = false;
    if (cond.ultimate(st) >= 0.0) {
      State k = locate(prev, st, [&](const State& x) { return cond.ultimate(x); });
      cond.ultimate(k, &what);
      record(out.ultimate, k, what);
      keys.push_back(k);
      ultimate = true;
    } else if (dropWatch && st.M < dropLevel) {
      State k = locate(prev, st, [&](const State& x) { return dropLevel - x.M; });
      record(out.ultimate, k, "the moment falls below its share of the peak");
      keys.push_back(k);
      ultimate = true;
    }
    std::sort(keys.begin(), keys.end(), [](const State& a, const State& b) { return a.phi < b.phi; });
    const double end = ultimate ? out.ultimate.phi : st.phi;
    for (const State& k : keys) {
      if (k.phi > end) continue;
      if (k.phi > out.points.back().phi * (1.0 + 1e-12)) out.points.push_back({k.phi, k.M, k.eps0});
    }
    if (ultimate) {
      out.note = out.ultimate.what;
      break;
    }
    if (st.phi > out.points.back().phi * (1.0 + 1e-12)) out.points.push_back({st.phi, st.M, st.eps0});
    peak = std::max(peak, st.M);
    dropLevel = options.dropRatio * peak;
    prev = st;
  }
  // A section not symmetric about its reference axis needs a moment to stay
  // straight under the thrust; the table counts moments from there, so that
  // it starts at the origin as the analysis expects.
  out.straighteningMoment = out.points.front().M;
  if (out.straighteningMoment != 0.0) {
    for (CurvePoint& p : out.points) p.M -= out.straighteningMoment;
    for (KeyPoint* kp : {&out.decompression, &out.cracking, &out.firstYield, &out.nominal, &out.ultimate})
      if (kp->found) kp->M -= out.straighteningMoment;
  }
  // Concrete that loses its tension at once when it cracks makes the moment
  // fall back after cracking and rise again on the cracked branch. Under a
  // moment that grows, the section holds the highest moment reached while its
  // curvature runs on to the cracked branch: up to the peak the table follows
  // that path (the highest moment so far), past the peak it softens as computed.
  size_t top = 0;
  for (size_t k = 0; k < out.points.size(); ++k)
    if (out.points[k].M > out.points[top].M) top = k;
  double held = out.points.empty() ? 0.0 : out.points.front().M;
  for (size_t k = 0; k <= top && k < out.points.size(); ++k) {
    if (out.points[k].M < held) {
      out.points[k].M = held;
      out.heldPoints += 1;
    }
    held = out.points[k].M;
  }
  // Key points past the end of the curve were not reached.
  for (KeyPoint* kp : {&out.decompression, &out.cracking, &out.firstYield, &out.nominal})
    if (kp->found && kp->phi > out.ultimate.phi) *kp = KeyPoint{};
  if (!cond.hasConcrete && out.ultimate.found) out.nominal = out.ultimate;
  for (const CurvePoint& p : out.points) out.peakMoment = std::max(out.peakMoment, p.M);
  return out;
}

}  // namespace torvek_sections
