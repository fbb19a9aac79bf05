// Carried construction stages (a negative stage option): each stage starts
// from the wall the stage before left, and a support acts only on the
// movement after its installation, force F0 - k (w - w_install).
//
// The oracle is a dense solve of the wall's finite-difference equations
// written out here from the deck's own values, as in the linear wall's
// oracle: an elastic section of constant rigidity on user p-y curves that
// are straight lines, so that the soil is linear and superposition holds.
// Then a stage that installs a strut of stiffness k at station s and adds a
// load Q2 must end at w1 + dw, where dw solves the stage's stiffness (strut
// included) under Q2 alone, and the strut's force is -k (w2(s) - w1(s)).
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "torvek/analysis.h"

namespace torvek {
namespace {

// The wall (US customary units): 40 increments of 6 in, cut at station 20.
constexpr int kN = 40;
constexpr double kH = 6.0;
constexpr double kE = 29.0e6, kI = 84.7;
constexpr int kExcavationStation = 20;

// A load record of one station or a range (K = 1), Q only.
struct Load {
  int from, to;
  double Q;
};
// A strut (angle 0) or tie-back: depth in feet, area, modulus, unbonded
// length in feet, angle in degrees, spacing in feet, prestress.
struct Anchor {
  double depthFeet, area, modulus, lengthFeet, angle, spacingFeet, prestress;
  int station() const { return static_cast<int>(std::lround(depthFeet * 12.0 / kH)); }
};
// A straight p-y curve p = -k y, per unit length of wall.
struct Curve {
  int station;
  double k;
};
const std::vector<Curve> kCurves = {{20, 60.0}, {25, 150.0}, {30, 300.0}, {35, 450.0}, {40, 600.0}};

struct Stage {
  std::vector<Load> loads;
  std::vector<Anchor> tieBacks, struts;
};

std::string num(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// The deck of a run of stages with the stage option given (3 for the
// system's stages, -3 for carried ones); the continuation code after each
// stage is its number, the last one the stage option.
std::string deck(const std::vector<Stage>& stages, int stageOption) {
  std::ostringstream d;
  for (size_t k = 0; k < stages.size(); ++k) {
    const Stage& st = stages[k];
    d << "LINEAR WALL, STAGE " << k + 1 << "\n";
    d << "1 0 1 1 0 0 0 " << kCurves.size() << " " << stageOption << " 0 " << st.tieBacks.size() << " 0 0 0 "
      << st.struts.size() << "\n";
    d << kN << " " << num(kH) << " 100.0 1.0E-7 " << kExcavationStation * kH << " 12.0 " << kN * kH << " 100 0 0 0\n";
    d << "0 " << num(kN * kH / 12.0) << " 1\n";
    d << "1 1 0 0\n'ELASTIC STEEL SECTION'\n20 0 0 0 0 0 0 0\n"
      << "0 0 0 " << num(kI) << " 0 0 0 0 " << num(kE) << " 0 0 0\n"
      << "0 0 0 0 0 0 0 0 0\n'NONE'\n0 0\n";
    d << st.loads.size() << "\n";
    for (const Load& l : st.loads) d << "1 " << l.from << " " << l.to << " " << num(l.Q) << " 0 0\n";
    d << "0\n";
    for (const Anchor& a : st.tieBacks)
      d << num(a.depthFeet) << " " << num(a.area) << " " << num(a.modulus) << " " << num(a.lengthFeet) << " "
        << num(a.angle) << " " << num(a.spacingFeet) << " " << num(a.prestress) << "\n";
    for (const Anchor& a : st.struts)
      d << num(a.depthFeet) << " " << num(a.area) << " " << num(a.modulus) << " " << num(a.lengthFeet) << " "
        << num(a.angle) << " " << num(a.spacingFeet) << "\n";
    for (const Curve& c : kCurves)
      d << c.station << " 2 1 1\n-20 " << num(20.0 * c.k) << "\n20 " << num(-20.0 * c.k) << "\n";
    d << (k + 1 == stages.size() ? stageOption : static_cast<int>(k + 1)) << "\n";
  }
  return d.str();
}

// ---------------------------------------------------------------------------
// The oracle: the equations of stations -1 .. N+1 in a full matrix.

// The spring stiffness per station of wall of a strut at angle 0, recomputed
// from its record: A E / (12 L (12 spacing / width)) with the width 12 in.
double strutStiffness(const Anchor& a) {
  return a.area * a.modulus / (12.0 * a.lengthFeet * (12.0 * a.spacingFeet / 12.0));
}

// A range a..b with half values at its two end stations; one station whole.
void spread(std::vector<double>& t, int a, int b, double u, double v) {
  auto at = [&](int s) -> double& { return t.at(static_cast<size_t>(s + 2)); };
  if (a == b) {
    at(a) += u;
    return;
  }
  for (int s = a; s <= b; ++s) at(s) += u + (v - u) * (s - a) / (b - a);
  at(a) -= 0.5 * u;
  at(b) -= 0.5 * v;
}

struct Matrix {
  int m = kN + 3;  // unknowns w(-1) .. w(N+1)
  std::vector<long double> A = std::vector<long double>(static_cast<size_t>(m * m), 0.0L);
  long double& at(int row, int col) { return A[static_cast<size_t>(row * m + col)]; }
};

// The stiffness of a stage: the wall, the soil springs and the struts.
Matrix stiffness(const std::vector<Anchor>& struts) {
  std::vector<double> EI(kN + 5, 0.0), S(kN + 5, 0.0);
  for (int s = 0; s <= kN; ++s) EI[static_cast<size_t>(s + 2)] = kE * kI;
  // The curves from the excavation down form one chain: neighbouring curves
  // spread over the stations between them.
  for (size_t i = 0; i + 1 < kCurves.size(); ++i)
    spread(S, kCurves[i].station, kCurves[i + 1].station, kCurves[i].k * kH, kCurves[i + 1].k * kH);
  for (const Anchor& a : struts) S[static_cast<size_t>(a.station() + 2)] += strutStiffness(a);
  Matrix K;
  auto ei = [&](int s) { return EI[static_cast<size_t>(s + 2)]; };
  for (int j = -1; j <= kN + 1; ++j) {
    const double coeff[5] = {ei(j - 1), -2.0 * (ei(j - 1) + ei(j)),
                             ei(j - 1) + 4.0 * ei(j) + ei(j + 1) + kH * kH * kH * S[static_cast<size_t>(j + 2)],
                             -2.0 * (ei(j) + ei(j + 1)), ei(j + 1)};
    for (int k = 0; k < 5; ++k) {
      const int s = j - 2 + k;
      if (s >= -1 && s <= kN + 1) K.at(j + 1, s + 1) += coeff[k];
    }
  }
  return K;
}

// h^3 Q of the loads, row by row.
std::vector<long double> loadVector(const std::vector<Load>& loads) {
  std::vector<double> Q(kN + 5, 0.0);
  for (const Load& l : loads) spread(Q, l.from, l.to, l.Q, l.Q);
  std::vector<long double> f(kN + 3);
  for (int j = -1; j <= kN + 1; ++j) f[static_cast<size_t>(j + 1)] = kH * kH * kH * Q[static_cast<size_t>(j + 2)];
  return f;
}

// Gaussian elimination with partial pivoting.
std::vector<long double> solve(Matrix K, std::vector<long double> f) {
  const int m = K.m;
  for (int k = 0; k < m; ++k) {
    int p = k;
    for (int i = k + 1; i < m; ++i)
      if (std::fabs(K.at(i, k)) > std::fabs(K.at(p, k))) p = i;
    for (int j = 0; j < m; ++j) std::swap(K.at(k, j), K.at(p, j));
    std::swap(f[static_cast<size_t>(k)], f[static_cast<size_t>(p)]);
    for (int i = k + 1; i < m; ++i) {
      const long double factor = K.at(i, k) / K.at(k, k);
      for (int j = k; j < m; ++j) K.at(i, j) -= factor * K.at(k, j);
      f[static_cast<size_t>(i)] -= factor * f[static_cast<size_t>(k)];
    }
  }
  std::vector<long double> x(static_cast<size_t>(m));
  for (int i = m - 1; i >= 0; --i) {
    long double sum = f[static_cast<size_t>(i)];
    for (int j = i + 1; j < m; ++j) sum -= K.at(i, j) * x[static_cast<size_t>(j)];
    x[static_cast<size_t>(i)] = sum / K.at(i, i);
  }
  return x;
}

std::vector<long double> minus(std::vector<long double> a, const std::vector<long double>& b) {
  for (size_t i = 0; i < a.size(); ++i) a[i] -= b[i];
  return a;
}
std::vector<long double> plus(std::vector<long double> a, const std::vector<long double>& b) {
  for (size_t i = 0; i < a.size(); ++i) a[i] += b[i];
  return a;
}
std::vector<long double> times(Matrix& K, const std::vector<long double>& w) {
  std::vector<long double> r(w.size(), 0.0L);
  for (int i = 0; i < K.m; ++i)
    for (int j = 0; j < K.m; ++j) r[static_cast<size_t>(i)] += K.at(i, j) * w[static_cast<size_t>(j)];
  return r;
}

double wAt(const std::vector<long double>& w, int station) {
  return static_cast<double>(w[static_cast<size_t>(station + 1)]);
}
double momentAt(const std::vector<long double>& w, int s) {
  return kE * kI * (wAt(w, s - 1) - 2.0 * wAt(w, s) + wAt(w, s + 1)) / (kH * kH);
}

// The engine's stage against the oracle's deflections: deflection and moment
// at every station to 1e-9 of the largest of each.
void expectStage(const api::ProblemResults& p, const std::vector<long double>& w) {
  ASSERT_TRUE(p.hasResults) << p.outcome;
  ASSERT_EQ(p.stations.size(), static_cast<size_t>(kN + 1));
  double wMax = 0.0, mMax = 0.0;
  for (int s = 0; s <= kN; ++s)
    wMax = std::max(wMax, std::fabs(wAt(w, s))), mMax = std::max(mMax, std::fabs(momentAt(w, s)));
  for (int s = 0; s <= kN; ++s) {
    EXPECT_NEAR(p.stations[static_cast<size_t>(s)].deflection, wAt(w, s), 1e-9 * wMax) << "station " << s;
    EXPECT_NEAR(p.stations[static_cast<size_t>(s)].moment, momentAt(w, s), 1e-9 * mMax) << "station " << s;
  }
}

api::RunResults run(const std::string& text) {
  api::AnalysisOptions o;
  o.files = api::RunFiles::None;
  const api::Analysis a = api::analyseText(text, o);
  EXPECT_EQ(a.status, api::AnalysisStatus::RunMade) << a.messages;
  return a.results;
}

const std::vector<Load> kQ1 = {{0, 20, 20.0 * kH}, {0, 0, 300.0}};  // earth load over the retained height, a head load
const std::vector<Load> kQ2 = {{10, 10, 900.0}};
const std::vector<Load> kQ3 = {{15, 15, 1200.0}};
const Anchor kStrut = {2.5, 2.0, 29.0e6, 20.0, 0.0, 8.0, 0.0};  // at station 5

std::vector<Load> joined(std::vector<Load> a, const std::vector<Load>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Stage 1 a cantilever under Q1; stage 2 installs the strut and adds Q2;
// stage 3 removes the strut and adds Q3.
TEST(CarriedStages, SuperpositionOnALinearWallAndASupportRemoved) {
  const std::vector<Stage> stages = {
      {kQ1, {}, {}}, {joined(kQ1, kQ2), {}, {kStrut}}, {joined(joined(kQ1, kQ2), kQ3), {}, {}}};
  const api::RunResults r = run(deck(stages, -3));
  ASSERT_EQ(r.problems.size(), 3u);
  EXPECT_TRUE(r.stagesCarried);

  Matrix K1 = stiffness({});
  const Matrix K2 = stiffness({kStrut});
  const std::vector<long double> w1 = solve(K1, loadVector(kQ1));
  // Stage 2: the strut takes up the wall where stage 1 left it; only Q2 acts
  // on the stiffer wall.
  const std::vector<long double> w2 = plus(w1, solve(K2, loadVector(kQ2)));
  // Stage 3: the strut is gone; from stage 2's state the wall takes the loads
  // of stage 3 that its stiffness without the strut leaves unbalanced.
  const std::vector<long double> f3 = loadVector(joined(joined(kQ1, kQ2), kQ3));
  const std::vector<long double> w3 = plus(w2, solve(K1, minus(f3, times(K1, w2))));

  {
    SCOPED_TRACE("stage 1");
    expectStage(r.problems[0], w1);
  }
  {
    SCOPED_TRACE("stage 2");
    expectStage(r.problems[1], w2);
  }
  {
    SCOPED_TRACE("stage 3");
    expectStage(r.problems[2], w3);
  }
  const int s = kStrut.station();
  ASSERT_EQ(r.problems[1].struts.size(), 1u);
  const api::AnchorResult& strut = r.problems[1].struts[0];
  const double expected = -strutStiffness(kStrut) * (wAt(w2, s) - wAt(w1, s));
  EXPECT_NEAR(strut.HF, expected, 1e-9 * std::fabs(expected));
  ASSERT_TRUE(strut.installDeflection.has_value());
  EXPECT_EQ(*strut.installDeflection, r.problems[0].stations[static_cast<size_t>(s)].deflection);
  EXPECT_EQ(strut.installedInStage, 2);
  // The strut as the system's stages see it, acting from zero, carries a
  // load of another size: the test above tells the two apart.
  const api::RunResults specified = run(deck(stages, 3));
  EXPECT_GT(std::fabs(specified.problems[1].struts[0].HF - strut.HF), 0.05 * std::fabs(strut.HF));

  // The envelope over the three stages takes each station's extremes from
  // the stage that gives them.
  ASSERT_TRUE(r.envelope.present);
  ASSERT_EQ(r.envelope.stations.size(), static_cast<size_t>(kN + 1));
  for (int t = 0; t <= kN; ++t) {
    const api::EnvelopeValue& e = r.envelope.stations[static_cast<size_t>(t)].moment;
    double mx = -1e300, mn = 1e300;
    for (const auto& p : r.problems)
      mx = std::max(mx, p.stations[static_cast<size_t>(t)].moment),
      mn = std::min(mn, p.stations[static_cast<size_t>(t)].moment);
    EXPECT_EQ(e.max, mx);
    EXPECT_EQ(e.min, mn);
    EXPECT_EQ(r.problems[static_cast<size_t>(e.maxStage - 1)].stations[static_cast<size_t>(t)].moment, e.max);
  }
  ASSERT_EQ(r.envelope.supports.size(), 1u);
  EXPECT_EQ(r.envelope.supports[0].HF, strut.HF);
  EXPECT_EQ(r.envelope.supports[0].stagesPresent, std::vector<int>{2});
}

// Walls on which the carried stages must give the system's answer exactly:
// a support installed before the wall has moved (w_install = 0), and stages
// that install nothing new.
TEST(CarriedStages, EqualTheSystemsStagesWhereNothingIsCarried) {
  const Anchor tieBack = {2.5, 1.5, 29.0e6, 20.0, 15.0, 8.0, 15000.0};
  struct Case {
    const char* name;
    std::vector<Stage> stages;
  };
  const std::vector<Case> cases = {
      {"a prestressed tie-back installed at the very start", {{kQ1, {tieBack}, {}}, {joined(kQ1, kQ2), {tieBack}, {}}}},
      {"a strut from the start, then a stage that installs nothing",
       {{kQ1, {}, {kStrut}}, {joined(kQ1, kQ2), {}, {kStrut}}}},
      {"a cantilever under growing loads",
       {{kQ1, {}, {}}, {joined(kQ1, kQ2), {}, {}}, {joined(joined(kQ1, kQ2), kQ3), {}, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.stages.size());
    const api::RunResults carried = run(deck(c.stages, -n));
    const api::RunResults specified = run(deck(c.stages, n));
    ASSERT_EQ(carried.problems.size(), specified.problems.size());
    for (size_t k = 0; k < carried.problems.size(); ++k) {
      const api::ProblemResults &a = carried.problems[k], &b = specified.problems[k];
      ASSERT_TRUE(a.hasResults && b.hasResults);
      for (size_t s = 0; s < a.stations.size(); ++s) {
        EXPECT_EQ(a.stations[s].deflection, b.stations[s].deflection);
        EXPECT_EQ(a.stations[s].moment, b.stations[s].moment);
      }
      ASSERT_EQ(a.tieBacks.size(), b.tieBacks.size());
      for (size_t i = 0; i < a.tieBacks.size(); ++i) EXPECT_EQ(a.tieBacks[i].HF, b.tieBacks[i].HF);
      ASSERT_EQ(a.struts.size(), b.struts.size());
      for (size_t i = 0; i < a.struts.size(); ++i) EXPECT_EQ(a.struts[i].HF, b.struts[i].HF);
    }
  }
}

// A carried stage cannot take over deflections of other stations.
TEST(CarriedStages, RefuseAStageWithOtherStations) {
  std::string text = deck({{kQ1, {}, {}}, {kQ1, {}, {kStrut}}}, -2);
  const std::string geometry = std::to_string(kN) + " 6 100.0";
  const size_t second = text.find(geometry, text.find(geometry) + 1);
  ASSERT_NE(second, std::string::npos);
  text.replace(second, geometry.size(), "80 3 100.0");
  const api::RunResults r = run(text);
  ASSERT_FALSE(r.stops.empty());
  EXPECT_NE(r.stops.back().find("WALL GEOMETRY RECORD, LINE"), std::string::npos) << r.stops.back();
  EXPECT_NE(r.stops.back().find("CARRIED STAGES"), std::string::npos) << r.stops.back();
}

// The example's three-stage strutted cut in soft clay, carried and as the
// system's stages. The system's stages install every strut on an
// undeflected wall, so in stage 3 the upper strut is pulled back by the
// wall's rotation about the lower one as if it had been there from the start
// (a strut in tension) and the lower strut takes the movement of the whole
// excavation; carried, the upper strut stays in compression and the lower
// one carries only the movement after its installation.
TEST(CarriedStages, TheStruttedClayExampleAgainstTheSystemsStages) {
  std::ifstream in(std::filesystem::path(TORVEK_SOURCE_DIR) / "examples" / "carried_strutted_clay.dat");
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string carriedText = buffer.str();
  std::string specifiedText = carriedText;
  for (size_t at = 0; (at = specifiedText.find("2 2 0 -3 ", at)) != std::string::npos;)
    specifiedText.replace(at, 9, "2 2 0 3 ");
  const size_t last = specifiedText.rfind("\n-3\n");
  ASSERT_NE(last, std::string::npos);
  specifiedText.replace(last, 4, "\n3\n");
  ASSERT_EQ(specifiedText.find(" -3 "), std::string::npos);

  const api::RunResults carried = run(carriedText), specified = run(specifiedText);
  ASSERT_EQ(carried.problems.size(), 3u);
  ASSERT_EQ(specified.problems.size(), 3u);
  for (const auto* r : {&carried, &specified})
    for (const auto& p : r->problems) ASSERT_TRUE(p.hasResults) << p.heading;
  EXPECT_TRUE(carried.stagesCarried);
  EXPECT_FALSE(specified.stagesCarried);
  // Stage 1 has no support: the same wall either way.
  EXPECT_EQ(carried.problems[0].stations[10].deflection, specified.problems[0].stations[10].deflection);

  const api::AnchorResult &upperC = carried.problems[2].struts.at(0), &lowerC = carried.problems[2].struts.at(1);
  const api::AnchorResult &upperS = specified.problems[2].struts.at(0), &lowerS = specified.problems[2].struts.at(1);
  EXPECT_LT(upperC.HF, 0.0) << "carried: the upper strut stays in compression";
  EXPECT_GT(upperS.HF, 0.0) << "the system's stages: the upper strut in tension";
  EXPECT_LT(std::fabs(lowerC.HF), 0.75 * std::fabs(lowerS.HF));
  // Each strut carries the movement after its installation: its stiffness
  // from the record (8 in^2, 29E6 psi, 20 ft, every 10 ft) times the movement.
  const Anchor strut = {3.0, 8.0, 29.0e6, 20.0, 0.0, 10.0, 0.0};
  EXPECT_EQ(*upperC.installDeflection, carried.problems[0].stations[6].deflection);
  EXPECT_EQ(*lowerC.installDeflection, carried.problems[1].stations[20].deflection);
  EXPECT_EQ(upperC.installedInStage, 2);
  EXPECT_EQ(lowerC.installedInStage, 3);
  for (const auto& [a, station] : {std::pair{&upperC, 6}, std::pair{&lowerC, 20}}) {
    const double expected =
        -strutStiffness(strut) *
        (carried.problems[2].stations[static_cast<size_t>(station)].deflection - *a->installDeflection);
    EXPECT_NEAR(a->HF, expected, 1e-12 * std::fabs(expected)) << "station " << station;
  }
  // The envelope's largest strut forces come from the stages that give them.
  ASSERT_TRUE(carried.envelope.present);
  ASSERT_EQ(carried.envelope.supports.size(), 2u);
  EXPECT_EQ(carried.envelope.supports[0].stagesPresent, (std::vector<int>{2, 3}));
  EXPECT_EQ(carried.envelope.supports[1].stagesPresent, (std::vector<int>{3}));
  const double upper2 = carried.problems[1].struts.at(0).HF, upper3 = upperC.HF;
  EXPECT_EQ(carried.envelope.supports[0].HF, std::fabs(upper2) >= std::fabs(upper3) ? upper2 : upper3);
}

}  // namespace
}  // namespace torvek
