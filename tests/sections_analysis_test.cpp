// Section analysis: moment-curvature relations of fibre sections checked
// against closed forms of the strength of materials and of reinforced and
// prestressed concrete, each recomputed here from the section's dimensions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "moment_curvature.h"
#include "section_geometry.h"

namespace {

using namespace torvek_sections;
using torvek::BarRecord;
using CrossSection = torvek::DeckCrossSection;
using torvek_app::sectionFromDeck;

constexpr double kPi = 3.14159265358979323846;

// Halving on a bracketed sign change, for the oracles below.
double root(const std::function<double(double)>& f, double lo, double hi) {
  double flo = f(lo);
  for (int k = 0; k < 200; ++k) {
    const double mid = 0.5 * (lo + hi);
    const double fm = f(mid);
    if ((fm < 0.0) == (flo < 0.0)) {
      lo = mid;
      flo = fm;
    } else {
      hi = mid;
    }
  }
  return 0.5 * (lo + hi);
}

// Simpson's rule with many panels, for the circle oracles.
double integrate(const std::function<double(double)>& f, double a, double b, int n = 20000) {
  const double h = (b - a) / n;
  double s = f(a) + f(b);
  for (int i = 1; i < n; ++i) s += f(a + i * h) * (i % 2 ? 4.0 : 2.0);
  return s * h / 3.0;
}

Section steelSection(std::vector<Shape> shapes, double E, double fy) {
  Section s;
  Material m;
  m.role = Role::StructuralSteel;
  m.steel.Es = E;
  m.steel.fy = fy;
  s.addPart("steel", s.addMaterial(m), std::move(shapes));
  s.build();
  return s;
}

CrossSection nonlinear(int type) {
  CrossSection cs;
  cs.isNonlinear = 1;
  cs.sectionType = type;
  cs.name = "TEST";
  return cs;
}

// ---------------------------------------------------------------------------
// Steel, elastic-perfectly plastic: first yield at fy S, the ultimate (a
// strain of 0.05 at the extreme fibre, some 30 yield strains) at fy Z.

struct SteelCase {
  const char* name;
  Section section;
  double S, Z;  // elastic and plastic section moduli from their closed forms
  double fy;
};

std::vector<SteelCase> steelCases() {
  std::vector<SteelCase> cases;
  {  // rectangle 4 x 12 in, 36 ksi
    const double b = 4.0, h = 12.0;
    cases.push_back({"rectangle", steelSection({rectangle(b, -h / 2, h / 2)}, 29e6, 36000.0), b * h * h / 6.0,
                     b * h * h / 4.0, 36000.0});
  }
  {  // pipe 24 x 0.375 in through the deck's steel pipe pile (type 7), 35 ksi
    CrossSection cs = nonlinear(7);
    cs.nl.steelDiameter = 24.0;
    cs.nl.steelThickness = 0.375;
    cs.nl.steelModulus = 29e6;
    cs.nl.steelYield = 35000.0;
    const double D = 24.0, d = 23.25;
    auto ds = sectionFromDeck(cs, 1);
    EXPECT_TRUE(ds.ok) << ds.error;
    cases.push_back({"pipe", ds.section, kPi * (std::pow(D, 4) - std::pow(d, 4)) / (32.0 * D),
                     (std::pow(D, 3) - std::pow(d, 3)) / 6.0, 35000.0});
  }
  {  // W14x90 without its fillets (d 14.0, bf 14.5, tf 0.710, tw 0.440), type 8, 50 ksi
    CrossSection cs = nonlinear(8);
    const double d = 14.0, bf = 14.5, tf = 0.71, tw = 0.44;
    cs.nl.externalWidth = bf;
    cs.nl.externalDepth = d;
    cs.nl.flangeThickness = tf;
    cs.nl.webThickness = tw;
    cs.nl.steelModulus = 29e6;
    cs.nl.steelYield = 50000.0;
    auto ds = sectionFromDeck(cs, 1);
    EXPECT_TRUE(ds.ok) << ds.error;
    const double I = (bf * d * d * d - (bf - tw) * std::pow(d - 2 * tf, 3)) / 12.0;
    const double Z = bf * tf * (d - tf) + tw * (d - 2 * tf) * (d - 2 * tf) / 4.0;
    // The tabulated W14x90 (S 143 in3, Z 157 in3) includes the fillets the
    // idealised shape leaves out: the idealised moduli lie within 3 % below.
    EXPECT_NEAR(I / (d / 2), 143.0, 0.03 * 143.0);
    EXPECT_NEAR(Z, 157.0, 0.03 * 157.0);
    cases.push_back({"W14x90", ds.section, I / (d / 2), Z, 50000.0});
  }
  return cases;
}

TEST(SteelSections, YieldAtFySAndPlasticMomentAtFyZ) {
  for (const SteelCase& c : steelCases()) {
    const MomentCurvature mc = momentCurvature(c.section, 0.0);
    ASSERT_TRUE(mc.solved) << c.name;
    ASSERT_TRUE(mc.firstYield.found) << c.name;
    EXPECT_NEAR(mc.firstYield.M, c.fy * c.S, 2e-3 * c.fy * c.S) << c.name;
    EXPECT_NEAR(mc.ultimate.M, c.fy * c.Z, 1e-2 * c.fy * c.Z) << c.name;
    EXPECT_LE(mc.ultimate.M, c.fy * c.Z * (1 + 1e-6)) << c.name;  // never beyond the plastic moment
    EXPECT_FALSE(mc.cracking.found) << c.name;
    // Elastic up to first yield: EI at the first point is E I.
    EXPECT_NEAR(mc.points[1].M / mc.points[1].phi, 29e6 * c.S * (c.section.yMax()),
                2e-3 * 29e6 * c.S * c.section.yMax())
        << c.name;
  }
}

// ---------------------------------------------------------------------------
// Reinforced concrete.

constexpr double kFc = 4000.0, kFy = 60000.0, kEs = 29e6;
const double kEc = 57000.0 * std::sqrt(kFc), kFr = 7.5 * std::sqrt(kFc);

// A 12 x 20 in pile (type 1) with three #8 bars at 2.5 in from the tension face.
CrossSection rectangularPile(bool withBars) {
  CrossSection cs = nonlinear(1);
  cs.nl.externalWidth = 12.0;
  cs.nl.externalDepth = 20.0;
  cs.nl.concreteStrength = kFc;
  cs.nl.barModulus = kEs;
  cs.nl.barYield = kFy;
  if (withBars) {
    cs.nl.n5Ints[4] = 3;
    for (double z : {-4.0, 0.0, 4.0}) cs.nl.bars.push_back(BarRecord{0, 1.0, 0.79, -7.5, z});
  }
  return cs;
}

// A 30 in round shaft (type 2) with eight #8 bars on a 23 in circle.
CrossSection roundShaft() {
  CrossSection cs = nonlinear(2);
  cs.nl.externalDiameter = 30.0;
  cs.nl.concreteStrength = kFc;
  cs.nl.barModulus = kEs;
  cs.nl.barYield = kFy;
  cs.nl.n5Ints[4] = 8;
  for (int k = 0; k < 8; ++k) {
    const double a = k * kPi / 4.0;
    cs.nl.bars.push_back(BarRecord{0, 1.0, 0.79, 11.5 * std::cos(a), 11.5 * std::sin(a)});
  }
  return cs;
}

MomentCurvature analyse(const CrossSection& cs, double thrust = 0.0) {
  auto ds = sectionFromDeck(cs, 1);
  EXPECT_TRUE(ds.ok) << ds.error;
  return momentCurvature(ds.section, thrust);
}

TEST(ReinforcedConcrete, CrackingMomentIsFrTimesIOverYt) {
  const double n = kEs / kEc;
  {  // plain rectangle: fr Ig / yt; unreinforced, it ends when it cracks
    const MomentCurvature mc = analyse(rectangularPile(false));
    const double Mcr = kFr * (12.0 * 20.0 * 20.0 * 20.0 / 12.0) / 10.0;
    ASSERT_TRUE(mc.cracking.found);
    EXPECT_NEAR(mc.cracking.M, Mcr, 0.01 * Mcr);
    EXPECT_EQ(mc.ultimate.phi, mc.cracking.phi);
  }
  {  // rectangle with bars: the uncracked transformed section, its centroid shifted by the bars
    const double As = 3 * 0.79, A = 240.0 + (n - 1) * As;
    const double yb = (n - 1) * As * -7.5 / A;  // centroid below the centre
    const double I = 12.0 * 8000.0 / 12.0 + 240.0 * yb * yb + (n - 1) * As * (-7.5 - yb) * (-7.5 - yb);
    const double Mcr = kFr * I / (10.0 + yb);
    const MomentCurvature mc = analyse(rectangularPile(true));
    EXPECT_NEAR(mc.cracking.M, Mcr, 0.01 * Mcr);
  }
  {  // round shaft: pi D^4 / 64 and the bars' (n - 1) As y^2
    const double I = kPi * std::pow(30.0, 4) / 64.0 + (n - 1) * 0.79 * 4 * 11.5 * 11.5;
    const double Mcr = kFr * I / 15.0;
    const MomentCurvature mc = analyse(roundShaft());
    EXPECT_NEAR(mc.cracking.M, Mcr, 0.01 * Mcr);
  }
}

TEST(ReinforcedConcrete, FirstYieldFromTheTransformedCrackedSection) {
  const double n = kEs / kEc;
  {  // singly reinforced rectangle: b c^2 / 2 = n As (d - c)
    const double b = 12.0, d = 17.5, As = 3 * 0.79;
    const double c = root([&](double x) { return b * x * x / 2.0 - n * As * (d - x); }, 0.0, d);
    const double Icr = b * c * c * c / 3.0 + n * As * (d - c) * (d - c);
    const double My = kFy * Icr / (n * (d - c));
    const MomentCurvature mc = analyse(rectangularPile(true));
    ASSERT_TRUE(mc.firstYield.found);
    EXPECT_EQ(mc.firstYield.what, "tension reinforcement yields");
    // The parabolic concrete (its secant some 15 % under Ec at yield) and the
    // tension it still carries next to the neutral axis put the moment 1.6 %
    // under the straight-line cracked section's.
    EXPECT_NEAR(mc.firstYield.M, My, 0.02 * My);
    EXPECT_NEAR(mc.firstYield.phi, kFy / kEs / (d - c), 0.05 * kFy / kEs / (d - c));
  }
  {  // round shaft: the cracked section found by integrating the circle here
    const double R = 15.0;
    std::vector<double> ys;
    for (int k = 0; k < 8; ++k) ys.push_back(11.5 * std::cos(k * kPi / 4.0));
    auto width = [&](double y) { return 2.0 * std::sqrt(std::max(0.0, R * R - y * y)); };
    // Neutral axis at y = y0: first moment of the transformed section about it vanishes.
    auto firstMoment = [&](double y0) {
      double q = integrate([&](double y) { return width(y) * (y - y0); }, y0, R);
      for (double y : ys) q += (y > y0 ? n - 1.0 : n) * 0.79 * (y - y0);
      return q;
    };
    const double y0 = root(firstMoment, -R + 1e-9, R - 1e-9);
    double Icr = integrate([&](double y) { return width(y) * (y - y0) * (y - y0); }, y0, R);
    for (double y : ys) Icr += (y > y0 ? n - 1.0 : n) * 0.79 * (y - y0) * (y - y0);
    const double yBar = *std::min_element(ys.begin(), ys.end());
    const double My = kFy * Icr / (n * (y0 - yBar));
    const MomentCurvature mc = analyse(roundShaft());
    EXPECT_NEAR(mc.firstYield.M, My, 0.02 * My);
  }
}

// The nominal moment of roundShaft() under the thrust P (compression
// positive): 0.003 at the extreme fibre, the neutral-axis depth c that
// balances P, elastic-plastic bars each displacing the concrete where it
// lies. `concrete` is the stress of the concrete at a strain (compression
// positive); it is integrated over the circle piece by piece between the
// strains in `kinks`, where it may break.
double roundShaftNominalMoment(double P, const std::function<double(double)>& concrete, std::vector<double> kinks) {
  const double R = 15.0;
  std::vector<double> ys;
  for (int k = 0; k < 8; ++k) ys.push_back(11.5 * std::cos(k * kPi / 4.0));
  auto width = [&](double y) { return 2.0 * std::sqrt(std::max(0.0, R * R - y * y)); };
  auto forces = [&](double c, double& N, double& M) {
    auto strain = [&](double y) { return 0.003 * (y - (R - c)) / c; };
    std::vector<double> cuts = {-R, R};
    for (double e : kinks) {
      const double y = R - c + e * c / 0.003;
      if (y > -R && y < R) cuts.push_back(y);
    }
    std::sort(cuts.begin(), cuts.end());
    N = M = 0.0;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
      N += integrate([&](double y) { return concrete(strain(y)) * width(y); }, cuts[i], cuts[i + 1], 2000);
      M += integrate([&](double y) { return concrete(strain(y)) * width(y) * y; }, cuts[i], cuts[i + 1], 2000);
    }
    for (double y : ys) {
      const double eps = strain(y);
      const double f = std::clamp(kEs * eps, -kFy, kFy) - concrete(eps);
      N += f * 0.79;
      M += f * 0.79 * y;
    }
  };
  const double c = root(
      [&](double c) {
        double N, M;
        forces(c, N, M);
        return N - P;
      },
      0.5, 20 * R);
  double N = 0.0, Mn = 0.0;
  forces(c, N, Mn);
  return Mn;
}

// The equivalent rectangular stress block: 0.85 fc over the depth 0.85 c,
// that is wherever the strain exceeds 0.15 x 0.003.
double roundShaftBlockMoment(double P) {
  const double edge = 0.15 * 0.003;
  return roundShaftNominalMoment(P, [edge](double eps) { return eps >= edge ? 0.85 * kFc : 0.0; }, {edge});
}

// The concrete law of the section analysis recomputed here: Ec = 57000
// sqrt(fc), a parabola to fc at eps0 = 2 fc / Ec, a straight descent to
// 0.85 fc at 0.0038; in tension elastic up to fr = 7.5 sqrt(fc).
double roundShaftParabolaMoment(double P) {
  const double Ec = 57000.0 * std::sqrt(kFc), eps0 = 2.0 * kFc / Ec, epsCr = -7.5 * std::sqrt(kFc) / Ec;
  auto law = [=](double eps) {
    if (eps < 0.0) return eps >= epsCr ? Ec * eps : 0.0;
    if (eps <= eps0) return kFc * (2.0 * eps / eps0 - (eps / eps0) * (eps / eps0));
    return kFc * (1.0 - 0.15 * (eps - eps0) / (0.0038 - eps0));
  };
  return roundShaftNominalMoment(P, law, {epsCr, 0.0, eps0});
}

TEST(ReinforcedConcrete, NominalMomentAgainstTheEquivalentRectangularStressBlock) {
  {  // rectangle: a = As fy / (0.85 fc b), Mn = As fy (d - a / 2) about the bars; here about the centre
    const double b = 12.0, d = 17.5, As = 3 * 0.79;
    const double a = As * kFy / (0.85 * kFc * b);
    const double Mn = As * kFy * (d - a / 2.0);
    const MomentCurvature mc = analyse(rectangularPile(true));
    ASSERT_TRUE(mc.nominal.found);
    // Hognestad's parabola at 0.003 and the block carry nearly the same
    // force at nearly the same depth: the moments agree within 1 % (0.9 %).
    EXPECT_NEAR(mc.nominal.M, Mn, 0.015 * Mn);
  }
  {  // round shaft: strain compatibility with the block over a circular segment
    const double Mn = roundShaftBlockMoment(0.0);
    const MomentCurvature mc = analyse(roundShaft());
    // Over a circle the block is a cruder stand-in for the parabola than over
    // a rectangle; here they still agree within 1 % (0.7 %).
    EXPECT_NEAR(mc.nominal.M, Mn, 0.015 * Mn);
  }
}

// The interaction diagram of a round column, point by point as the worked
// examples of reinforced-concrete texts build it: at a given thrust, strain
// compatibility with 0.003 at the extreme fibre, the neutral-axis depth that
// balances the thrust, elastic-plastic bars. Thrusts from nearly pure
// bending to past the balance point (about 0.3 fc Ag here). With the
// analysis's own concrete law integrated over the circle the moments agree
// within 0.5 % (0.01 % seen). The rectangular block (0.85 fc over 0.85 c)
// carries less concrete force than the parabola peaking at fc (0.72 fc c
// against 0.76 fc c at 0.003), so as the thrust makes the concrete count the
// block's moments fall behind: 1.1 % below near pure bending, 4.7 % below at
// 0.4 fc Ag, never above.
TEST(ReinforcedConcrete, RoundColumnInteractionPointsAgainstStrainCompatibility) {
  const double Ag = kPi * 225.0;
  for (double share : {0.05, 0.1, 0.2, 0.3, 0.4}) {
    const double P = share * kFc * Ag;
    const MomentCurvature mc = analyse(roundShaft(), P);
    ASSERT_TRUE(mc.nominal.found) << share;
    const double parabola = roundShaftParabolaMoment(P), block = roundShaftBlockMoment(P);
    EXPECT_NEAR(mc.nominal.M, parabola, 0.005 * parabola) << "P = " << share << " fc Ag";
    EXPECT_GE(mc.nominal.M, block * 0.995) << "P = " << share << " fc Ag";
    EXPECT_LE(mc.nominal.M, block * (1.0 + 0.015 + 0.1 * share)) << "P = " << share << " fc Ag";
  }
}

TEST(ReinforcedConcrete, FirstYieldMomentRisesWithCompressionToBalanceThenFalls) {
  const CrossSection cs = roundShaft();
  const double Ag = kPi * 225.0;
  std::vector<double> M;
  std::vector<std::string> what;
  for (int k = 0; k <= 12; ++k) {
    const MomentCurvature mc = analyse(cs, k * 0.05 * kFc * Ag);
    ASSERT_TRUE(mc.firstYield.found) << k;
    M.push_back(mc.firstYield.M);
    what.push_back(mc.firstYield.what);
  }
  const size_t peak = static_cast<size_t>(std::max_element(M.begin(), M.end()) - M.begin());
  ASSERT_GT(peak, 0u);
  ASSERT_LT(peak, M.size() - 1);
  for (size_t k = 1; k <= peak; ++k) EXPECT_GT(M[k], M[k - 1]) << k;
  for (size_t k = peak + 1; k < M.size(); ++k) EXPECT_LT(M[k], M[k - 1]) << k;
  // Below balance the tension steel yields first, beyond it the concrete
  // reaches its peak strain first.
  EXPECT_EQ(what.front(), "tension reinforcement yields");
  EXPECT_EQ(what.back(), "concrete reaches the strain of its peak stress");
}

// ---------------------------------------------------------------------------
// Prestressed pile: the prestress P compresses the transformed section
// uniformly (P / Atr); the decompression moment brings the tension face back
// to zero: Mdec = (P / Atr) Itr / yt.

TEST(PrestressedPile, DecompressionMomentFromThePrestress) {
  const double fc = 6000.0, Ec = 57000.0 * std::sqrt(fc), Eps = 28.5e6, n = Eps / Ec;
  const double D = 24.0, Dv = 12.0, Aps = 0.153, F = 24000.0;
  CrossSection cs = nonlinear(4);
  cs.nl.externalDiameter = D;
  cs.nl.voidDiameter = Dv;
  cs.nl.concreteStrength = fc;
  cs.nl.strandArea = Aps;
  cs.nl.strandUltimate = 270000.0;
  cs.nl.strandInitialForce = F;
  cs.nl.n7Ints[4] = 6;
  std::vector<double> ys;
  for (int k = 0; k < 6; ++k) {
    const double a = k * kPi / 3.0;
    cs.nl.strands.push_back(BarRecord{0, 0.5, Aps, 9.0 * std::cos(a), 9.0 * std::sin(a)});
    ys.push_back(9.0 * std::cos(a));
  }
  double Atr = kPi / 4.0 * (D * D - Dv * Dv) + (n - 1.0) * 6 * Aps;
  double Itr = kPi / 64.0 * (std::pow(D, 4) - std::pow(Dv, 4));
  for (double y : ys) Itr += (n - 1.0) * Aps * y * y;
  const double Mdec = 6 * F / Atr * Itr / (D / 2);
  const MomentCurvature mc = analyse(cs);
  ASSERT_TRUE(mc.decompression.found);
  // The parabola's secant at the prestress (some 0.1 fc) lies a few per
  // cent under Ec: the moment comes 1.2 % under the elastic one.
  EXPECT_NEAR(mc.decompression.M, Mdec, 0.02 * Mdec);
  // Cracking comes after decompression by about fr S.
  ASSERT_TRUE(mc.cracking.found);
  const double frS = 7.5 * std::sqrt(fc) * Itr / (D / 2);
  EXPECT_NEAR(mc.cracking.M - mc.decompression.M, frS, 0.05 * frS);
  // Without prestress there is nothing to decompress.
  cs.nl.strandInitialForce = 0.0;
  EXPECT_FALSE(analyse(cs).decompression.found);
}

// ---------------------------------------------------------------------------
// The curve itself: what the deck's tables need of it.

TEST(MomentCurvatureCurve, StartsAtTheOriginRisesInCurvatureAndFitsATable) {
  std::vector<std::pair<const char*, CrossSection>> sections = {{"rectangle", rectangularPile(true)},
                                                                {"shaft", roundShaft()}};
  for (auto& [name, cs] : sections) {
    for (double P : {0.0, 500000.0, -50000.0}) {
      const MomentCurvature mc = analyse(cs, P);
      ASSERT_TRUE(mc.solved) << name << " " << P;
      ASSERT_GE(mc.points.size(), 3u);
      EXPECT_LE(mc.points.size(), 200u);
      EXPECT_EQ(mc.points[0].phi, 0.0);
      EXPECT_NEAR(mc.points[0].M, 0.0, 1e-6 * mc.peakMoment);
      for (size_t k = 1; k < mc.points.size(); ++k) {
        EXPECT_GT(mc.points[k].phi, mc.points[k - 1].phi) << name << " " << k;
        EXPECT_TRUE(std::isfinite(mc.points[k].M));
      }
      EXPECT_EQ(mc.points.back().phi, mc.ultimate.phi);
    }
  }
}

TEST(MomentCurvatureCurve, AThrustBeyondTheSectionsCapacityHasNoCurve) {
  const double Ag = kPi * 225.0;
  const MomentCurvature over = analyse(roundShaft(), 2.0 * kFc * Ag);
  EXPECT_FALSE(over.solved);
  const MomentCurvature pull = analyse(roundShaft(), -8 * 0.79 * kFy * 1.01);
  EXPECT_FALSE(pull.solved);
}

TEST(MomentCurvatureCurve, ConfinementCarriesTheShaftToAFarGreaterCurvature) {
  CrossSection plain = roundShaft();
  CrossSection confined = roundShaft();
  confined.nl.confinementMarker = 1;
  confined.nl.transverseArea = 0.2;
  confined.nl.transverseDiameter = 0.5;
  confined.nl.transverseSpacing = 4.0;
  confined.nl.transverseYield = 60000.0;
  const MomentCurvature a = analyse(plain), b = analyse(confined);
  EXPECT_EQ(a.ultimate.what, "concrete crushes");
  EXPECT_EQ(b.ultimate.what, "confined core crushes");
  EXPECT_GT(b.ultimate.phi, 3.0 * a.ultimate.phi);
  // Up to the cover's crushing the two are the same section.
  EXPECT_NEAR(b.firstYield.M, a.firstYield.M, 0.01 * a.firstYield.M);
}

TEST(MomentCurvatureCurve, SiDeckGivesTheSameSectionInItsUnits) {
  // The round shaft in millimetres, kN/m2 and kN: moments in kN-m and
  // curvatures per metre equal the US ones converted.
  const double in = 25.4, psi = 6.894757293168361, lbf = 4.4482216152605e-3;
  CrossSection us = roundShaft();
  CrossSection si = us;
  si.nl.externalDiameter *= in;
  si.nl.concreteStrength *= psi;
  si.nl.barModulus *= psi;
  si.nl.barYield *= psi;
  for (auto& b : si.nl.bars) {
    b.area *= in * in * 1e-6;  // SI section areas are in m^2
    b.y *= in;
    b.z *= in;
    b.diameter *= in;
  }
  auto dsUs = sectionFromDeck(us, 1), dsSi = sectionFromDeck(si, 2);
  ASSERT_TRUE(dsSi.ok) << dsSi.error;
  const MomentCurvature a = momentCurvature(dsUs.section, 100000.0);
  const MomentCurvature b = momentCurvature(dsSi.section, 100000.0 * lbf);
  const double moment = lbf * in / 1000.0, curvature = 1000.0 / in;
  EXPECT_NEAR(b.cracking.M, a.cracking.M * moment, 1e-3 * a.cracking.M * moment);
  EXPECT_NEAR(b.firstYield.M, a.firstYield.M * moment, 1e-3 * a.firstYield.M * moment);
  EXPECT_NEAR(b.nominal.phi, a.nominal.phi * curvature, 1e-3 * a.nominal.phi * curvature);
}

TEST(DeckGeometry, MissingOrImpossibleValuesNameTheirField) {
  struct Case {
    const char* what;
    std::function<void(CrossSection&)> change;
    const char* message;
  };
  const Case cases[] = {
      {"no concrete strength", [](CrossSection& c) { c.nl.concreteStrength = 0.0; },
       "the concrete strength (record N3)"},
      {"no bar yield", [](CrossSection& c) { c.nl.barYield = 0.0; },
       "the yield strength of the reinforcement (record N5)"},
      {"no diameter", [](CrossSection& c) { c.nl.externalDiameter = -1.0; }, "the external diameter (record N2)"},
      {"hardening backwards",
       [](CrossSection& c) {
         c.nl.n10Ints[0] = 1;
         c.nl.n9Values = {0, 0.1, 0.01, 1.5};
       },
       "ESH, ESU, FU/FY (record N9)"},
      // A bar as large as the whole shaft: an area in the wrong unit.
      {"bar area of the whole section", [](CrossSection& c) { c.nl.bars[0].area = 30.0 * 30.0; },
       "bar or strand 1 has an area of 900, as large as the section's own; check its unit"},
  };
  for (const Case& c : cases) {
    CrossSection cs = roundShaft();
    c.change(cs);
    auto ds = sectionFromDeck(cs, 1);
    EXPECT_FALSE(ds.ok) << c.what;
    EXPECT_NE(ds.error.find(c.message), std::string::npos) << c.what << ": " << ds.error;
  }
  CrossSection user = nonlinear(10);
  EXPECT_FALSE(torvek_app::hasGeometry(user));
  EXPECT_FALSE(sectionFromDeck(user, 1).ok);
}

}  // namespace
