// A linear wall solved twice: once as a whole run of its input deck, once by
// an independent dense solve of the same finite-difference equations written
// out here from the deck's own values. The wall stands on user p-y curves
// that are straight lines through the origin (a spring stiffness that no
// deflection can change, so every iteration solves the same system), has an
// elastic tapered section, station loads, a couple, an axial load, a lateral
// spring and a rotational restraint; the cases add specified deflections and
// slopes at the top, inside the wall and at the toe.
//
// The oracle shares nothing with the engine but the deck: it builds the six
// station values (EI, Q, S, T, R, P) from the deck's numbers with the
// spreading and weighting rules of station ranges and curve chains, writes
// the five-term equation of every station -1 .. N+1 into a full matrix
// (a held slope adds its couple as an unknown of its own and the slope as an
// equation), and solves it by Gaussian elimination with partial pivoting in
// extended precision. Moment and shear follow from the solved deflections.
//
// The engine's deflections, moments and shears must equal the oracle's to
// 1e-8 of the largest value of each. The engine's printed files could never
// carry that: the report prints 1P,E12.3 (4 significant digits, a rounding
// error of up to 5e-4 of each value) and the plot file 1P,E13.4 (5 digits, up
// to 5e-5). Over 281 stations some printed value of the largest order is
// always off by far more than 1e-8 of the largest; the last test shows it on
// the plot file, the most precise of the two.
//
// The engine's own round-off sets how many stations the wall may have. Its
// recursion works in double precision on rows whose bending terms (about
// 6 EI, 3e10 here) are six to seven orders above the soil springs (h^3 S)
// that alone hold a free top in place; the springs keep only the last digits
// of each pivot, so the deflections carry an error of their own that grows
// with the number of stations. Against this oracle it is up to 8e-10 of the
// largest value at 280 stations and about 1e-8 at 400 (where the moment of
// this wall misses 1e-8 by a few per cent, with the recursion reproduced bit
// for bit from the written equations). 280 stations keep a margin of 12. The
// oracle's extended precision is not what decides: the same elimination in
// double agrees with it to about 1e-10.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "input/problem_data.h"
#include "plot_reader.h"
#include "whole_run.h"

namespace torvek {
namespace {

// ---------------------------------------------------------------------------
// The values compared, station by station. A plain record so that any source
// of results (the engine's data, a printed file, a results structure) can be
// put beside the oracle's.

struct StationValues {
  int station = 0;
  double deflection = 0.0;
  double moment = 0.0;
  double shear = 0.0;
};

// The largest difference of one quantity over all stations, relative to the
// largest magnitude of that quantity in the oracle.
struct Discrepancy {
  double relative = 0.0;
  int station = -1;
};

struct Comparison {
  bool sameStations = true;
  Discrepancy deflection, moment, shear;
};

Comparison compareWithOracle(const std::vector<StationValues>& oracle, const std::vector<StationValues>& actual) {
  Comparison c;
  if (oracle.size() != actual.size()) {
    c.sameStations = false;
    return c;
  }
  auto worst = [&](double StationValues::*field) {
    double largest = 0.0;
    for (const StationValues& v : oracle) largest = std::max(largest, std::fabs(v.*field));
    Discrepancy d;
    for (size_t i = 0; i < oracle.size(); ++i) {
      const double diff = std::fabs(actual[i].*field - oracle[i].*field) / largest;
      if (std::isnan(diff) || diff > d.relative) {  // a NaN, once found, stays the worst
        d.relative = diff;
        d.station = oracle[i].station;
      }
    }
    return d;
  };
  for (size_t i = 0; i < oracle.size(); ++i) c.sameStations = c.sameStations && oracle[i].station == actual[i].station;
  c.deflection = worst(&StationValues::deflection);
  c.moment = worst(&StationValues::moment);
  c.shear = worst(&StationValues::shear);
  return c;
}

// ---------------------------------------------------------------------------
// The wall (US customary units: inches and pounds, section depths in feet).

constexpr int kN = 280;            // increments
constexpr double kH = 480.0 / kN;  // increment length, in: a 40 ft wall
constexpr double kE = 29.0e6;      // psi
constexpr double kITop = 200.0;    // in^4, tapering to
constexpr double kIToe = 120.0;    // in^4 at the toe
constexpr double kWallFeet = kN * kH / 12.0;
constexpr double kExcavation = 179.0;  // in: station 104 lies above it, 105 (180 in) below

// A load record: K, from-station, to-station, Q, T, P (P compressive as read).
struct LoadRecord {
  int K, from, to;
  double Q, T, P;
};
// A restraint record: from-station, to-station, K, S, R.
struct RestraintRecord {
  int from, to, K;
  double S, R;
};
// A straight p-y curve p = -k y at a station (k in lb/in per in of deflection).
struct LinearCurve {
  int station;
  double k;
};
// A specified point: case (1 deflection, 2 slope, 3 both), station, values.
struct SpecifiedValue {
  int kind, station;
  double deflection, slope;
};

// Earth pressure of 30 lb/in at the excavation: a triangle above it, uniform
// below; a head load, a couple at station 42 and an axial thrust over the
// whole wall.
const std::vector<LoadRecord> kLoads = {
    {2, 0, 0, 0.0, 0.0, 0.0},   {1, 0, 105, 30.0 * kH, 0.0, 0.0}, {1, 105, kN, 30.0 * kH, 0.0, 0.0},
    {1, 0, 0, 400.0, 0.0, 0.0}, {1, 42, 42, 0.0, 3.0e4, 0.0},     {1, 0, kN, 0.0, 0.0, 5000.0},
};
// A lateral spring at station 21 and a rotational restraint over the top 14.
const std::vector<RestraintRecord> kRestraints = {{21, 21, 1, 1500.0, 0.0}, {0, 14, 1, 0.0, 1.0e7}};
// One curve above the excavation, acting at its station alone; below it a
// chain of curves from the excavation to the toe, stiffening with depth.
const std::vector<LinearCurve> kCurves = {{70, 200.0},   {105, 300.0},  {140, 840.0}, {175, 1380.0},
                                          {210, 1920.0}, {245, 2460.0}, {kN, 3000.0}};

std::string num(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string deck(const std::vector<SpecifiedValue>& points) {
  std::ostringstream d;
  d << "LINEAR WALL ON STRAIGHT P-Y SPRINGS\n";
  d << "1 " << points.size() << " 1 1 0 0 0 " << kCurves.size() << " 0 0 0 0 0 0 0\n";
  d << kN << " " << num(kH) << " 100.0 1.0E-6 " << num(kExcavation) << " 12.0 " << num(kN * kH) << " 100 0 0 0\n";
  for (const SpecifiedValue& p : points)
    d << p.kind << " " << p.station << " " << num(p.deflection) << " " << num(p.slope) << "\n";
  d << "0 " << num(kWallFeet) << " 1\n";
  // A general elastic cross section, tapered: dimensions, properties (I is
  // the fourth value, E the ninth), a further value and the taper flag; the
  // bottom dimensions and properties; the carried integers and the second
  // name; no nonlinear table.
  d << "1 1 0 0\n'TAPERED STEEL SECTION'\n"
       "20 0 0 0 0 0 0 0\n"
    << "0 0 0 " << num(kITop) << " 0 0 0 0 " << num(kE) << " 0 0 1\n"
    << "16 0 0 0 0 0 0 0\n"
    << "0 0 0 " << num(kIToe) << " 0 0 0 0 " << num(kE) << " 0 0\n"
    << "0 0 0 0 0 0 0 0 0\n'NONE'\n0 0\n";
  d << kLoads.size() << "\n";
  for (const LoadRecord& r : kLoads)
    d << r.K << " " << r.from << " " << r.to << " " << num(r.Q) << " " << num(r.T) << " " << num(r.P) << "\n";
  d << kRestraints.size() << "\n";
  for (const RestraintRecord& r : kRestraints)
    d << r.from << " " << r.to << " " << r.K << " " << num(r.S) << " " << num(r.R) << "\n";
  // Each curve a straight line through the origin, given by two points far
  // beyond any deflection of the wall (beyond them the line extends anyway).
  for (const LinearCurve& c : kCurves)
    d << c.station << " 2 1 1\n-20 " << num(20.0 * c.k) << "\n20 " << num(-20.0 * c.k) << "\n";
  d << "0\n";
  return d.str();
}

// ---------------------------------------------------------------------------
// The oracle.

// Station values -2 .. N+2 (index s + 2), the reach of the equations of
// stations -1 .. N+1; zero beyond the wall.
struct StationTable {
  std::vector<double> v = std::vector<double>(kN + 5, 0.0);
  double& operator[](int s) { return v.at(static_cast<size_t>(s + 2)); }
};

// A range of stations a..b takes values varying linearly from u at a to v at
// b, with half values at its two end stations, so that two ranges meeting at
// a station give it the full value; a single station takes the full value.
void spread(StationTable& t, int a, int b, double u, double v) {
  if (a == b) {
    t[a] += u;
    return;
  }
  for (int s = a; s <= b; ++s) t[s] += u + (v - u) * (s - a) / (b - a);
  t[a] -= 0.5 * u;
  t[b] -= 0.5 * v;
}

struct OracleSolution {
  std::vector<StationValues> stations;  // 0 .. N
};

OracleSolution solveOracle(const std::vector<SpecifiedValue>& points) {
  const double h = kH;
  StationTable EI, Q, S, T, R, P;

  // Rigidity of every station of the wall from the section, tapering
  // linearly with depth from top to toe (full values at both ends: the
  // iteration evaluates the section at each station's depth).
  for (int s = 0; s <= kN; ++s) {
    const double x = s * h / 12.0;
    EI[s] = kE * kITop + x / kWallFeet * (kE * kIToe - kE * kITop);
  }
  // Loads: Q and T as read, the axial load with its sign turned (a
  // compressive load softens the wall). A K = 2 record holds its station and
  // values; the next record completes the range at its to-station (and, with
  // K = 2 again, holds that end for the next).
  bool held = false;
  int heldFrom = 0;
  LoadRecord start{};
  for (const LoadRecord& r : kLoads) {
    const LoadRecord& first = held ? start : r;
    const int from = held ? heldFrom : r.from;
    if (held || r.K == 1) {
      spread(Q, from, r.to, first.Q, r.Q);
      spread(T, from, r.to, first.T, r.T);
      spread(P, from, r.to, -first.P, -r.P);
    }
    heldFrom = held ? r.to : r.from;
    held = r.K == 2;
    if (held) start = r;
  }
  for (const RestraintRecord& r : kRestraints) {  // complete records (K = 1) only
    spread(S, r.from, r.to, r.S, r.S);
    spread(R, r.from, r.to, r.R, r.R);
  }
  // Soil springs: a curve at h times its stiffness per station. A curve above
  // the excavation acts at its own station only; the chain below it spreads
  // each pair of neighbouring curves over the stations between them like a
  // range record, so inner curve stations take full weight and the two ends
  // of the chain half.
  std::vector<LinearCurve> chain;
  for (const LinearCurve& c : kCurves) {
    if (c.station * h < kExcavation) {
      S[c.station] += c.k * h;
    } else {
      chain.push_back(c);
    }
  }
  for (size_t i = 0; i + 1 < chain.size(); ++i)
    spread(S, chain[i].station, chain[i + 1].station, chain[i].k * h, chain[i + 1].k * h);
  const double inputQ0 = Q[0];  // the transverse load at the top, before any soil

  // Unknowns: w(-1) .. w(N+1), then one couple per held slope. Rows: the
  // equation of every station -1 .. N+1, then one slope equation per held
  // slope.
  std::vector<int> slopeStations;
  for (const SpecifiedValue& p : points)
    if (p.kind >= 2) slopeStations.push_back(p.station);
  const int nw = kN + 3;
  const int m = nw + static_cast<int>(slopeStations.size());
  std::vector<long double> A(static_cast<size_t>(m) * m, 0.0L), f(static_cast<size_t>(m), 0.0L);
  auto at = [&](int row, int col) -> long double& { return A[static_cast<size_t>(row) * m + col]; };
  auto col = [](int station) { return station + 1; };
  const double h2 = h * h, h3 = h2 * h;

  for (int j = -1; j <= kN + 1; ++j) {
    const int row = col(j);
    // EI w'''' - (P w')' + rotational restraint + S w = Q, times h^3, with
    // the axial and rotational terms acting through the stations either side.
    const double a = EI[j - 1] - 0.25 * h * (h * P[j - 1] + R[j - 1]);
    const double b = -2.0 * (EI[j - 1] + EI[j]);
    const double c =
        EI[j - 1] + 4.0 * EI[j] + EI[j + 1] + h3 * S[j] + 0.25 * h * (h * (P[j - 1] + P[j + 1]) + R[j - 1] + R[j + 1]);
    const double d = -2.0 * (EI[j] + EI[j + 1]);
    const double e = EI[j + 1] - 0.25 * h * (h * P[j + 1] + R[j + 1]);
    const double coeff[5] = {a, b, c, d, e};
    for (int k = 0; k < 5; ++k) {
      const int s = j - 2 + k;
      if (s >= -1 && s <= kN + 1) at(row, col(s)) += coeff[k];
      // Stations -2 and N+2 carry no rigidity into these rows (a = 0 at
      // j = -1 and j = 0, e = 0 at N and N+1): nothing is dropped.
    }
    f[static_cast<size_t>(row)] = h3 * Q[j] - 0.5 * h2 * (T[j - 1] - T[j + 1]);
  }
  // A held slope at s: the couple X = h^2 T / 2 that holds it enters the
  // rows of s-1 and s+1 as an applied couple T would (+h^2 T/2 and -h^2 T/2
  // on their right sides), and the slope equation (w(s+1) - w(s-1)) / 2h =
  // theta takes a row of its own, scaled to the size of the others.
  const double scale = kE * kITop;
  int extra = nw;
  for (const SpecifiedValue& p : points) {
    if (p.kind >= 2) {
      at(col(p.station - 1), extra) -= 1.0;
      at(col(p.station + 1), extra) += 1.0;
      at(extra, col(p.station + 1)) = scale;
      at(extra, col(p.station - 1)) = -scale;
      f[static_cast<size_t>(extra)] = scale * 2.0 * h * p.slope;
      ++extra;
    }
    if (p.kind != 2) {  // a held deflection replaces the station's equation
      const int row = col(p.station);
      for (int k = 0; k < m; ++k) at(row, k) = 0.0L;
      at(row, row) = scale;
      f[static_cast<size_t>(row)] = scale * p.deflection;
    }
  }

  // Gaussian elimination with partial pivoting, then back substitution.
  for (int k = 0; k < m; ++k) {
    int pivot = k;
    for (int i = k + 1; i < m; ++i)
      if (std::fabs(at(i, k)) > std::fabs(at(pivot, k))) pivot = i;
    if (pivot != k) {
      for (int j = 0; j < m; ++j) std::swap(at(k, j), at(pivot, j));
      std::swap(f[static_cast<size_t>(k)], f[static_cast<size_t>(pivot)]);
    }
    for (int i = k + 1; i < m; ++i) {
      const long double factor = at(i, k) / at(k, k);
      if (factor == 0.0L) continue;
      for (int j = k; j < m; ++j) at(i, j) -= factor * at(k, j);
      f[static_cast<size_t>(i)] -= factor * f[static_cast<size_t>(k)];
    }
  }
  std::vector<long double> x(static_cast<size_t>(m));
  for (int i = m - 1; i >= 0; --i) {
    long double sum = f[static_cast<size_t>(i)];
    for (int j = i + 1; j < m; ++j) sum -= at(i, j) * x[static_cast<size_t>(j)];
    x[static_cast<size_t>(i)] = sum / at(i, i);
  }

  // Results: moment EI w'' (zero beyond the wall), shear from the moments
  // (one-sided at the top), then the couples taken out of the shear: a
  // couple F = T / 2h per side at the stations either side of its own (the
  // couple of a held slope acts on the wall as an applied one and is taken
  // out the same way). The top's shear is its transverse load whenever some couple entry (a load
  // record without a couple counts as one at station 0) stands there.
  std::vector<double> w(static_cast<size_t>(kN + 5));  // stations -2 .. N+2
  auto W = [&](int s) -> double& { return w[static_cast<size_t>(s + 2)]; };
  for (int s = -1; s <= kN + 1; ++s) W(s) = static_cast<double>(x[static_cast<size_t>(col(s))]);
  W(-2) = 2.0 * W(-1) - W(0);
  W(kN + 2) = 2.0 * W(kN + 1) - W(kN);
  auto M = [&](int s) { return s < 0 || s > kN ? 0.0 : EI[s] * (W(s - 1) - 2.0 * W(s) + W(s + 1)) / h2; };

  std::vector<std::pair<int, double>> couples;  // station, T / 2h
  for (const LoadRecord& r : kLoads) couples.emplace_back(r.T != 0.0 ? r.from : 0, r.T / (2.0 * h));
  std::vector<double> slopeCouple;
  for (size_t i = 0; i < slopeStations.size(); ++i) {
    const double couple = 2.0 * static_cast<double>(x[static_cast<size_t>(nw) + i]) / h2;
    slopeCouple.push_back(couple);
    couples.emplace_back(slopeStations[i], couple / (2.0 * h));
  }

  OracleSolution out;
  for (int s = 0; s <= kN; ++s) {
    StationValues v;
    v.station = s;
    v.deflection = W(s);
    v.moment = M(s);
    // A held slope's couple makes the moment jump by T across its station
    // (larger below): the curvature gives the mean, the wall carries M - T/2
    // above and M + T/2 below. The top has wall below only, the toe above
    // only; inside the wall the larger governs.
    for (size_t i = 0; i < slopeStations.size(); ++i) {
      if (slopeStations[i] != s) continue;
      const double above = v.moment - 0.5 * slopeCouple[i], below = v.moment + 0.5 * slopeCouple[i];
      v.moment = s == 0 ? below : s == kN ? above : (std::fabs(above) >= std::fabs(below) ? above : below);
    }
    double shear = s >= 1 ? (M(s + 1) - M(s - 1)) / (2.0 * h) : (M(s + 1) - M(s)) / h;
    for (const auto& [j, F] : couples) {
      if (j == s - 1 || j == s + 1) shear -= 0.5 * F;
      if (j == s) shear = s == 0 ? inputQ0 : shear - F;
    }
    v.shear = shear;
    out.stations.push_back(v);
  }
  return out;
}

// ---------------------------------------------------------------------------

struct WallCase {
  const char* name;
  std::vector<SpecifiedValue> points;
};

const std::vector<WallCase>& wallCases() {
  static const std::vector<WallCase> cases = {
      {"free top and toe", {}},
      {"top held at a slope, propped at station 35", {{2, 0, 0.0, 0.002}, {1, 35, 0.05, 0.0}}},
      {"toe socketed: deflection and slope held", {{3, kN, 0.0, 0.0}}},
  };
  return cases;
}

std::vector<StationValues> engineValues(const ProblemData& pd) {
  std::vector<StationValues> v;
  for (int s = 0; s <= pd.geometry.numIncrements; ++s) {
    const StationResult& r = pd.results.stations[static_cast<size_t>(s)];
    v.push_back({s, r.deflection, r.moment, r.shear});
  }
  return v;
}

TEST(LinearWallOracle, EngineEqualsADenseSolveOfTheSameEquations) {
  for (const WallCase& c : wallCases()) {
    SCOPED_TRACE(c.name);
    const auto run = testing_support::runWholeText(deck(c.points), "linear-oracle");
    ASSERT_NE(run.report.find("ANALYSIS COMPLETED"), std::string::npos)
        << run.report.substr(run.report.size() > 1500 ? run.report.size() - 1500 : 0);
    ASSERT_EQ(run.pd->results.resultsProblem, 1);
    const OracleSolution oracle = solveOracle(c.points);
    const Comparison cmp = compareWithOracle(oracle.stations, engineValues(*run.pd));
    ASSERT_TRUE(cmp.sameStations);
    EXPECT_LE(cmp.deflection.relative, 1e-8) << "worst at station " << cmp.deflection.station;
    EXPECT_LE(cmp.moment.relative, 1e-8) << "worst at station " << cmp.moment.station;
    EXPECT_LE(cmp.shear.relative, 1e-8) << "worst at station " << cmp.shear.station;
  }
}

// The values a user gets: BASE.json of the torvek command on the same deck
// carries the engine's doubles, so it passes the same test as the engine's
// own data.
std::vector<StationValues> baseJsonValues(const std::string& deckText, const std::string& tag) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / (tag + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "wall.dat") << deckText;
  const std::string cmd = std::string("'") + TORVEK_CLI + "' --no-html '" + (dir / "wall.dat").string() + "' >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  std::vector<StationValues> v;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    const nlohmann::json j = nlohmann::json::parse(std::ifstream(dir / "wall.json"));
    const nlohmann::json& st = j.at("problems").at(0).at("stations");
    std::vector<std::string> columns = st.at("columns").get<std::vector<std::string>>();
    auto column = [&](const char* name) {
      return static_cast<size_t>(std::find(columns.begin(), columns.end(), name) - columns.begin());
    };
    const size_t cs = column("station"), cw = column("deflection"), cm = column("moment"), cv = column("shear");
    for (const auto& row : st.at("rows"))
      v.push_back({row.at(cs).get<int>(), row.at(cw).get<double>(), row.at(cm).get<double>(), row.at(cv).get<double>()});
  }
  fs::remove_all(dir);
  return v;
}

TEST(LinearWallOracle, BaseJsonEqualsADenseSolveOfTheSameEquations) {
  for (const WallCase& c : wallCases()) {
    SCOPED_TRACE(c.name);
    const std::vector<StationValues> json = baseJsonValues(deck(c.points), "linear-oracle-json");
    ASSERT_EQ(json.size(), static_cast<size_t>(kN + 1)) << "the torvek command did not complete the deck";
    const Comparison cmp = compareWithOracle(solveOracle(c.points).stations, json);
    ASSERT_TRUE(cmp.sameStations);
    EXPECT_LE(cmp.deflection.relative, 1e-8) << "worst at station " << cmp.deflection.station;
    EXPECT_LE(cmp.moment.relative, 1e-8) << "worst at station " << cmp.moment.station;
    EXPECT_LE(cmp.shear.relative, 1e-8) << "worst at station " << cmp.shear.station;
  }
}

// The plot file's station rows, the best printed values the engine writes,
// agree with the oracle only to their 5 digits: the oracle tells printed
// digits from the engine's own numbers.
TEST(LinearWallOracle, PrintedDigitsCannotPassTheOracle) {
  const WallCase& c = wallCases().front();
  const auto run = testing_support::runWholeText(deck(c.points), "linear-oracle-plot");
  std::istringstream plot(run.plot);
  const torvek_app::PlotFileContents contents = torvek_app::readPlotFile(plot);
  ASSERT_TRUE(contents.error.empty()) << contents.error;
  ASSERT_EQ(contents.problems.size(), 1u);
  const auto& rows = contents.problems[0].results.stations;
  ASSERT_EQ(rows.size(), static_cast<size_t>(kN + 1));
  std::vector<StationValues> printed;
  for (size_t s = 0; s < rows.size(); ++s)
    printed.push_back({static_cast<int>(s), rows[s].deflection, rows[s].moment, rows[s].shear});

  const Comparison cmp = compareWithOracle(solveOracle(c.points).stations, printed);
  ASSERT_TRUE(cmp.sameStations);
  for (const Discrepancy& d : {cmp.deflection, cmp.moment, cmp.shear}) {
    EXPECT_GT(d.relative, 1e-8);
    EXPECT_LE(d.relative, 5.0e-5 * (1.0 + 1e-6));  // half a unit of the fifth digit
  }
}

}  // namespace
}  // namespace torvek
