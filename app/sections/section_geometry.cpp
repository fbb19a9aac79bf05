/*
 * Builds the fibre section of a deck's nonlinear cross section of types 1 to 9 from its records N2
 * to N9. sectionFromDeck makes a Builder for each call. build checks the optional values first,
 * and make then picks the shapes by section type and adds materials and parts to the Section,
 * where shapes of negative sign are taken away. Bars or strands are added as points after the
 * parts they lie in. Lengths and areas are converted with Units as each is read. Every check fails
 * by throwing a string that build catches, so a failed check gives ok false and its message.
 */
#include "section_geometry.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace torvek_app {

using namespace torvek_sections;

namespace {

// Default rupture strain of transverse bars without a strain-hardening model
// (the strain at their maximum stress that limits the confined concrete).
constexpr double kTransverseRupture = 0.09;

// The deck's section units and those of the analysis. SI decks give the
// section's lengths in mm, its bar and strand areas in m^2 and its strengths
// in kN/m^2, as the report's echo labels them (MM, M**2, KN/M**2); the
// analysis works in m, m^2 and kN/m^2, so that its moments are kN-m.
struct Units {
  double length = 1.0;  // deck section length -> analysis length
  double area = 1.0;    // deck bar, strand or transverse bar area -> analysis area
  // The strength factor handed to the concrete and strand models; steel strengths, bar, structural
  // and transverse alike, are passed on as the deck gives them.
  double psi = kPsiPerPsi;
};

// Uses the stream's default precision, for the values quoted in error messages.
std::string number(double v) {
  std::ostringstream os;
  os << v;
  return os.str();
}

// Used once: build fills and returns out_. The members refer to the records given to the
// constructor, which must outlive the Builder.
class Builder {
 public:
  Builder(const torvek::DeckCrossSection& cs, int unitsCode) : cs_(cs), nl_(cs.nl) {
    // For unitsCode 2, lengths are scaled by 1e-3, so a 600 mm diameter becomes 0.6 m; areas stay
    // as given and strengths use kPsiPerKpa. Any other code keeps the defaults.
    if (unitsCode == 2) u_ = {1e-3, 1.0, kPsiPerKpa};
  }

  DeckSection build() {
    try {
      // NaN in any of these optional values fails isfinite here; the sign check below refuses a
      // negative void, chamfer or initial force.
      for (double v :
           {nl_.voidDiameter, nl_.cornerChamfer, nl_.casingDiameter, nl_.casingThickness, nl_.transverseDiameter,
            nl_.strandInitialForce, nl_.n9Values[1], nl_.n9Values[2], nl_.n9Values[3]})
        if (!std::isfinite(v)) fail("a dimension or strength of records N2 to N9 is not a number");
      if (nl_.voidDiameter < 0.0 || nl_.cornerChamfer < 0.0 || nl_.strandInitialForce < 0.0)
        fail(
            "the void diameter, corner chamfer (record N2) and initial prestressing force (record N7) may not be negative");
      make();
      out_.section.build();
      // An empty fibre list is reported as a failure rather than returned as a section.
      if (out_.section.fibres().empty()) fail("the section has no area");
      out_.ok = true;
    } catch (const std::string& e) {
      out_.ok = false;
      out_.error = e;
    }
    return out_;
  }

 private:
  const torvek::DeckCrossSection& cs_;
  const torvek::NonlinearSectionRecords& nl_;
  Units u_;
  DeckSection out_;
  double outlineDepth_ = 0.0, outlineWidth_ = 0.0;  // of a concrete pile or shaft, for its core
  Section& s() { return out_.section; }

  [[noreturn]] void fail(const std::string& what) { throw what; }
  double positive(double v, const char* field, const char* record) {
    // Written as !(v > 0.0) so that NaN, zero and negatives all fail; the value is returned in
    // deck units, not converted.
    if (!(v > 0.0) || !std::isfinite(v))
      fail(std::string(field) + " (record " + record + ") is " + number(v) + "; it must be positive");
    return v;
  }
  double length(double v) const { return v * u_.length; }

  Concrete concrete() {
    const Concrete c = unconfinedConcrete(positive(nl_.concreteStrength, "the concrete strength", "N3"), u_.psi);
    // Even ultra-high-performance concrete peaks well under 1 % strain.
    if (c.eps0 > 0.01)
      fail("the concrete strength (record N3) is " + number(nl_.concreteStrength) + "; check its unit");
    return c;
  }

  // A yield strain beyond 5 % is no steel: most likely a value in the wrong unit.
  void plausibleYield(const Steel& st, const std::string& what, const char* record) {
    // Called once Es and fy are both set, so a yield strength and modulus given in mismatched
    // units are caught here.
    if (st.yieldStrain() > 0.05)
      fail("the yield strength and modulus of the " + what + " (record " + record + ") give a yield strain of " +
           number(st.yieldStrain()) + "; check their units");
  }

  Steel barSteel() {
    Steel st;
    st.Es = positive(nl_.barModulus, "the modulus of the reinforcement", "N5");
    st.fy = positive(nl_.barYield, "the yield strength of the reinforcement", "N5");
    plausibleYield(st, "reinforcement", "N5");
    if (nl_.strainHardeningMarker() > 0) {
      const double esh = nl_.n9Values[1], esu = nl_.n9Values[2], ratio = nl_.n9Values[3];
      // Written with ! so that NaN values fail too. For example, ESH 0.008, ESU 0.09 and FU/FY
      // 1.5, with a yield strain of 0.002, pass, and fu becomes 1.5 fy.
      if (!(esh > st.yieldStrain()) || !(esu > esh) || !(ratio >= 1.0))
        fail("the strain-hardening values ESH, ESU, FU/FY (record N9) are " + number(esh) + ", " + number(esu) + ", " +
             number(ratio) + "; they need ESU > ESH > the yield strain and FU/FY >= 1");
      st.hardening = true;
      st.epsSh = esh;
      st.epsSu = esu;
      st.fu = ratio * st.fy;
      // Rupture is taken at ESU, the end of the hardening branch.
      st.ruptureStrain = esu;
    }
    return st;
  }

  Steel structuralSteel(double E, double fy, const char* what) {
    Steel st;
    // The record is labelled N3 for both the casing and the embedded steel.
    st.Es = positive(E, (std::string("the modulus of the ") + what).c_str(), "N3");
    st.fy = positive(fy, (std::string("the yield strength of the ") + what).c_str(), "N3");
    plausibleYield(st, what, "N3");
    return st;
  }

  // Returns the index that addMaterial gives, which parts and points refer to.
  int material(Role role, const Concrete& c) {
    Material m;
    m.role = role;
    m.concrete = c;
    return s().addMaterial(m);
  }
  int material(Role role, const Steel& st) {
    Material m;
    m.role = role;
    m.steel = st;
    return s().addMaterial(m);
  }

  // The inner circle, of diameter D - 2t, has sign -1, so the hole is taken away from the outer
  // circle.
  static std::vector<Shape> pipe(double D, double t) { return {circle(D), circle(D - 2.0 * t, 0.0, -1.0)}; }
  // An I or H shape bent about its strong axis (its depth along y); fillets
  // are left out.
  static std::vector<Shape> ishape(double bf, double d, double tf, double tw) {
    // Top flange, web between the flanges, and bottom flange, each rectangle given by its width
    // and y limits; for d 0.3 and tf 0.02, the top flange runs from 0.13 to 0.15.
    return {rectangle(bf, d / 2 - tf, d / 2), rectangle(tw, -d / 2 + tf, d / 2 - tf),
            rectangle(bf, -d / 2, -d / 2 + tf)};
  }
  static std::vector<Shape> negated(std::vector<Shape> shapes) {
    // Flipping the signs turns shapes into cut-outs, so steel or a core placed in concrete is not
    // counted twice.
    for (Shape& sh : shapes) sh.sign = -sh.sign;
    return shapes;
  }
  static void append(std::vector<Shape>& to, const std::vector<Shape>& more) {
    to.insert(to.end(), more.begin(), more.end());
  }

  std::vector<Shape> steelPipe() {
    const double D = length(positive(nl_.steelDiameter, "the steel diameter", "N2"));
    const double t = length(positive(nl_.steelThickness, "the steel pipe wall thickness", "N3"));
    // Needed for a positive inner diameter, D - 2t.
    if (!(2.0 * t < D)) fail("the steel pipe wall thickness (record N3) is not less than half its diameter");
    return pipe(D, t);
  }
  std::vector<Shape> steelShape() {
    const double bf = length(positive(nl_.externalWidth, "the external width", "N2"));
    const double d = length(positive(nl_.externalDepth, "the external depth", "N2"));
    const double tf = length(positive(nl_.flangeThickness, "the flange thickness", "N2"));
    const double tw = length(positive(nl_.webThickness, "the web thickness", "N2"));
    if (!(2.0 * tf < d) || !(tw <= bf)) fail("the flange and web thicknesses (record N2) do not fit the shape");
    return ishape(bf, d, tf, tw);
  }

  // Bars or strands: the records' coordinates, y along the direction of bending.
  void points(const std::vector<torvek::BarRecord>& recs, double defaultArea, int mat, int displaced) {
    // The y extent comes only from shapes of positive sign in the parts already added, so points
    // must be added after the parts they lie in.
    double yLow = 1e300, yHigh = -1e300, outline = 0.0;
    for (const Component& p : s().parts)
      for (const Shape& sh : p.shapes) {
        if (sh.sign > 0.0) yLow = std::min(yLow, sh.yMin()), yHigh = std::max(yHigh, sh.yMax());
        double a = 0.0, m = 0.0;
        // outline sums whatever area integrate gives over each shape's full height, cut-outs
        // included.
        sh.integrate(sh.yMin(), sh.yMax(), a, m);
        outline += a;
      }
    for (size_t i = 0; i < recs.size(); ++i) {
      // Written so that a NaN y fails here as well, and gets this message before the finiteness
      // check below.
      if (!(length(recs[i].y) >= yLow && length(recs[i].y) <= yHigh))
        fail("bar or strand " + std::to_string(i + 1) + " lies outside the section (its y coordinate is " +
             number(recs[i].y) + ")");
      // A record area of zero or less falls back to the group's default area; both are in deck
      // units.
      const double a = recs[i].area > 0.0 ? recs[i].area : defaultArea;
      if (!(a > 0.0) || !std::isfinite(a)) fail("bar or strand " + std::to_string(i + 1) + " has no area");
      // A bar as large as the section is a unit slip (mm^2 given for m^2).
      if (a * u_.area >= outline)
        fail("bar or strand " + std::to_string(i + 1) + " has an area of " + number(a) +
             ", as large as the section's own; check its unit (section areas are in in^2, or m^2 in SI)");
      // z is only checked for finiteness; the point is placed by y alone, since bending is about
      // one axis.
      if (!std::isfinite(recs[i].y) || !std::isfinite(recs[i].z))
        fail("bar or strand " + std::to_string(i + 1) + " has a coordinate that is not a number");
      s().addPoint(length(recs[i].y), a * u_.area, mat, displaced);
    }
  }

  // The confined core of a round shaft or a rectangular pile, or -1 when the
  // section has no confinement. The core reaches to the centreline of the
  // transverse bars, which wrap the longitudinal bars.
  int confinedCore(const Concrete& plain, bool round, std::vector<Shape>& core) {
    // Without a positive confinement marker, or without bars, there is no core, and the caller
    // makes one concrete part.
    if (nl_.confinementMarker <= 0 || nl_.bars.empty()) return -1;
    const double At = positive(nl_.transverseArea, "the transverse bar area", "N6") * u_.area;
    // With no diameter given, the transverse bar is taken as round with area At: an At of 1.0e-4
    // m^2 gives 0.0113 m.
    const double dt = nl_.transverseDiameter > 0.0 ? length(nl_.transverseDiameter) : std::sqrt(4.0 * At / M_PI);
    const double sp = length(positive(nl_.transverseSpacing, "the transverse bar spacing", "N6"));
    const double fyh = positive(nl_.transverseYield, "the transverse bar yield strength", "N6");
    const double epsSu = nl_.strainHardeningMarker() > 0 ? nl_.n9Values[2] : kTransverseRupture;
    double longArea = 0.0, rMax = 0.0, yMin = 1e300, yMax = -1e300, zMin = 1e300, zMax = -1e300, db = 0.0;
    for (const auto& b : nl_.bars) {
      const double y = length(b.y), z = length(b.z);
      // rMax is the bars' largest distance from the origin, and db the largest bar diameter; both
      // set the size of the core.
      rMax = std::max(rMax, std::hypot(y, z));
      yMin = std::min(yMin, y), yMax = std::max(yMax, y), zMin = std::min(zMin, z), zMax = std::max(zMax, z);
      db = std::max(db, length(b.diameter > 0.0 ? b.diameter : nl_.barDiameter));
      longArea += (b.area > 0.0 ? b.area : nl_.barArea) * u_.area;
    }
    // The clear gap between transverse bars, which is zero when the spacing does not exceed their
    // diameter.
    const double clear = std::max(0.0, sp - dt);
    double fl = 0.0, rhoS = 0.0;
    if (round) {
      // The diameter to the transverse bars' centreline is the bar circle's diameter plus one bar
      // diameter and one transverse diameter, capped at the outline; rMax 0.25, db 0.025 and dt
      // 0.0125 give 0.5375.
      const double ds = std::min(2.0 * rMax + db + dt, outlineDepth_);
      rhoS = 4.0 * At / (ds * sp);
      const double rhoCc = longArea / (M_PI * ds * ds / 4.0);
      // arching reduces confinement for the gap between transverse bars; transverse type 0 uses it
      // once and any other type uses its square, divided by 1 - rhoCc. For ds 0.6, sp 0.1 and dt
      // 0.0128: the clear gap is 0.0872 and arching is 0.927.
      const double arching = 1.0 - clear / (2.0 * ds);
      const double ke = (nl_.transverseType() == 0 ? arching : arching * arching) / (1.0 - rhoCc);
      fl = 0.5 * ke * rhoS * fyh;
      core = {circle(ds)};
    } else {
      const double dc = std::min((yMax - yMin) + db + dt, outlineDepth_),
                   bc = std::min((zMax - zMin) + db + dt, outlineWidth_);
      // Two legs each way when the records give none.
      const int legsY = nl_.legsY() > 0 ? nl_.legsY() : 2, legsZ = nl_.legsZ() > 0 ? nl_.legsZ() : 2;
      // With 2 legs each way, At 1e-4, sp 0.1, bc 0.4 and dc 0.5: rhoY is 0.005, rhoZ is 0.004,
      // and fl = 0.75 × 0.5 × 0.009 fyh, about 0.0034 fyh.
      const double rhoY = legsY * At / (sp * bc), rhoZ = legsZ * At / (sp * dc);
      rhoS = rhoY + rhoZ;
      // Rectangular hoops confine less than a circle; 0.75 is the usual
      // effectiveness of a rectangular column's core.
      fl = 0.75 * fyh * 0.5 * (rhoY + rhoZ);
      // The core is centred on the middle of the bars' y range, not on the outline's centre.
      const double yc = 0.5 * (yMin + yMax);
      core = {rectangle(bc, yc - dc / 2, yc + dc / 2)};
    }
    return material(Role::ConfinedCore, confinedConcrete(plain, fl, rhoS, fyh, epsSu));
  }

  // Concrete inside `outline` with the bars of the section (and a confined
  // core where the confinement records ask for one).
  void reinforcedConcrete(std::vector<Shape> outline, bool round, const std::vector<Shape>& steelInside) {
    const Concrete plain = concrete();
    const int cover = material(Role::Concrete, plain);
    std::vector<Shape> core;
    const int coreMat = confinedCore(plain, round, core);
    std::vector<Shape> coverShapes = outline;
    // The cover loses the embedded steel, and also the core when there is one, so each area is
    // counted once.
    append(coverShapes, negated(steelInside));
    if (coreMat >= 0) {
      append(coverShapes, negated(core));
      std::vector<Shape> coreShapes = core;
      append(coreShapes, negated(steelInside));
      s().addPart("cover concrete", cover, coverShapes);
      s().addPart("confined core", coreMat, coreShapes);
    } else {
      s().addPart("concrete", cover, coverShapes);
    }
    if (nl_.numBars() > 0) {
      // Bars are added after the parts so that their y range check sees the concrete; they
      // displace core concrete when there is a core, and otherwise the single concrete part.
      points(nl_.bars, nl_.barArea, material(Role::Bar, barSteel()), coreMat >= 0 ? coreMat : cover);
    }
    std::ostringstream os;
    // The description comes first and any summary make set (casing, embedded steel) follows, for
    // example round concrete, 12 bars, casing, embedded pipe.
    os << (round ? "round concrete, " : "rectangular concrete, ") << nl_.bars.size() << " bars"
       << (coreMat >= 0 ? ", confined core" : "") << (out_.summary.empty() ? "" : ", ") << out_.summary;
    out_.summary = os.str();
  }

  void prestressed(std::vector<Shape> outline) {
    if (nl_.voidDiameter > 0.0) outline.push_back(circle(length(nl_.voidDiameter), 0.0, -1.0));
    const int c = material(Role::Concrete, concrete());
    s().addPart("concrete", c, outline);
    if (nl_.numStrands() > 0) {
      Material m;
      m.role = Role::Strand;
      const double area = nl_.strandArea;
      // The strand area comes from record N7, or else from the first strand record, or else is 0.
      m.strand = strand(positive(nl_.strandUltimate, "the strand ultimate strength", "N7"), nl_.strandInitialForce,
                        area > 0.0 ? area : (nl_.strands.empty() ? 0.0 : nl_.strands[0].area), u_.psi);
      // fpu over Eps above 0.035 means the strength was most likely given in another unit.
      if (m.strand.fpu / m.strand.Eps > 0.035)
        fail("the strand ultimate strength (record N7) is " + number(nl_.strandUltimate) + "; check its unit");
      points(nl_.strands, nl_.strandArea, s().addMaterial(m), c);
    }
    // Assigned, not appended; the prestressed types set no summary before this.
    out_.summary = "prestressed concrete, " + std::to_string(nl_.strands.size()) + " strands" +
                   (nl_.voidDiameter > 0.0 ? ", void" : "");
  }

  void make() {
    switch (cs_.sectionType) {
      case 1: {  // rectangular concrete pile: width across, depth in the direction of bending
        const double b = length(positive(nl_.externalWidth, "the external width", "N2"));
        const double h = length(positive(nl_.externalDepth, "the external depth", "N2"));
        // The outline's depth and width cap the size of the confined core in confinedCore.
        outlineDepth_ = h;
        outlineWidth_ = b;
        reinforcedConcrete({rectangle(b, -h / 2, h / 2)}, false, {});
        break;
      }
      case 2:
        outlineDepth_ = outlineWidth_ = length(positive(nl_.externalDiameter, "the external diameter", "N2"));
        reinforcedConcrete({circle(outlineDepth_)}, true, {});
        break;
      case 3: {
        const double D = length(positive(nl_.externalDiameter, "the concrete diameter", "N2"));
        std::vector<Shape> outline = {circle(D)};
        // A casing is added only when both its diameter and its thickness are positive.
        if (nl_.casingDiameter > 0.0 && nl_.casingThickness > 0.0) {
          const double Dc = length(nl_.casingDiameter), tc = length(nl_.casingThickness);
          if (!(2.0 * tc < Dc)) fail("the casing thickness (record N2) is not less than half its diameter");
          const int casing =
              material(Role::StructuralSteel, structuralSteel(nl_.casingModulus, nl_.casingYield, "casing"));
          s().addPart("casing", casing, pipe(Dc, tc));
          out_.summary = "casing";
          // Concrete fills the casing; a casing inside a wider shaft is a
          // ring taken out of its concrete.
          if (Dc <= D)
            outline = {circle(D), circle(Dc, 0.0, -1.0), circle(Dc - 2.0 * tc)};
          else
            outline = {circle(std::min(D, Dc - 2.0 * tc))};
        }
        std::vector<Shape> steel;
        const int type = nl_.embeddedSteelType;
        // Type 1 is a pipe; type 3 is a pipe when its subtype exceeds 11 and an I/H shape
        // otherwise; type 2 is a shape. Other types embed no steel.
        if (type == 1 || (type == 3 && nl_.aiscSubtype > 11))
          steel = steelPipe();
        else if (type == 2 || type == 3)
          steel = steelShape();
        if (!steel.empty()) {
          const int m = material(Role::StructuralSteel, structuralSteel(nl_.steelModulus, nl_.steelYield, "steel"));
          s().addPart("embedded steel", m, steel);
          out_.summary += std::string(out_.summary.empty() ? "" : ", ") +
                          (type == 1 || nl_.aiscSubtype > 11 ? "embedded pipe" : "embedded I/H shape");
        }
        // The embedded steel is cut out of the concrete through steelInside.
        reinforcedConcrete(outline, true, steel);
        break;
      }
      case 4: prestressed({circle(length(positive(nl_.externalDiameter, "the external diameter", "N2")))}); break;
      case 5: {
        const double W = length(positive(nl_.externalWidth, "the external width", "N2"));
        // The chamfer is clamped to 0 through W/2; W 0.4 and c 0.05 give a width of 0.3 at the
        // faces and 0.4 from y -0.15 to 0.15.
        const double c = std::clamp(length(nl_.cornerChamfer), 0.0, W / 2);
        prestressed({polygon({-W / 2, -W / 2 + c, W / 2 - c, W / 2}, {W - 2 * c, W, W, W - 2 * c})});
        break;
      }
      case 6: {  // octagon, flats across the direction of bending
        const double W = length(positive(nl_.externalWidth, "the external width", "N2"));
        // A regular octagon W across flats has sides of W/(1+√2): W 0.5 gives 0.207, the width at
        // y ±0.25, widening to W at y ±0.104.
        const double side = W / (1.0 + std::sqrt(2.0));
        prestressed({polygon({-W / 2, -side / 2, side / 2, W / 2}, {side, W, W, side})});
        break;
      }
      case 7:
      case 8:
      case 9: {
        // Type 7 is a pipe, and type 9 is a pipe when its subtype exceeds 11; type 8 and the other
        // type 9 sections are I/H shapes.
        const bool isPipe = cs_.sectionType == 7 || (cs_.sectionType == 9 && nl_.aiscSubtype > 11);
        const int m = material(Role::StructuralSteel, structuralSteel(nl_.steelModulus, nl_.steelYield, "steel"));
        s().addPart(isPipe ? "steel pipe" : "steel shape", m, isPipe ? steelPipe() : steelShape());
        out_.summary = isPipe ? "steel pipe" : "steel I/H shape";
        break;
      }
      // Any other type fails with a message, so a call to sectionFromDeck for such a section gives
      // ok false.
      default: fail("nonlinear type " + std::to_string(cs_.sectionType) + " has no geometry to analyse");
    }
  }
};

}  // namespace

bool hasGeometry(const torvek::DeckCrossSection& cs) {
  // Only nonlinear sections of types 1 to 9, the types that make builds.
  return cs.isNonlinear && cs.sectionType >= 1 && cs.sectionType <= 9;
}

DeckSection sectionFromDeck(const torvek::DeckCrossSection& cs, int unitsCode) {
  // A fresh Builder for each call, so no state carries over from one section to the next.
  return Builder(cs, unitsCode).build();
}

}  // namespace torvek_app
