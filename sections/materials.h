#pragma once
// Material laws of the section analysis. Strains and stresses are positive in
// compression (a tensile strain is negative), in whatever consistent units
// the section is given in; the defaults that depend on the concrete strength
// take the number of psi in one stress unit.
#include <string>

namespace torvek_sections {

// psi in one stress unit of the two unit systems of a deck: pounds per square
// inch, and kilonewtons per square metre (1 psi = 6.894757 kN/m2).
inline constexpr double kPsiPerPsi = 1.0;
inline constexpr double kPsiPerKpa = 1.0 / 6.894757293168361;

// Concrete in compression: a parabola rising to the strength fc at eps0, a
// straight descent to 0.85 fc at eps85, then to nothing at the spalling
// strain epsSp (Hognestad's law). In tension: linear (modulus Ec) up to the
// rupture strength fr, nothing once cracked (no tension stiffening).
// Confined concrete (Mander, Priestley and Park): f = fcc x r / (r - 1 + x^r)
// with x = eps / epscc and r = Ec / (Ec - fcc / epscc); it crushes at epsCu.
struct Concrete {
  double fc = 0.0;
  double Ec = 0.0;
  double eps0 = 0.002;
  double eps85 = 0.0038;
  double epsSp = 0.005;
  double fr = 0.0;
  double epsCu = 0.003;  // crushing strain: the nominal state of unconfined concrete
  bool confined = false;
  double fcc = 0.0, epscc = 0.0;

  double stress(double eps) const;
  double crackingStrain() const { return Ec > 0.0 ? fr / Ec : 0.0; }
};

// Concrete of strength fc (stress units with psiPerUnit psi each):
// Ec = 57000 sqrt(fc psi), fr = 7.5 sqrt(fc psi), eps0 = 2 fc / Ec.
Concrete unconfinedConcrete(double fc, double psiPerUnit);

// The confined core of `plain` under the effective lateral pressure fl
// (stress units); the spiral or hoops of volumetric ratio rhoS and yield
// strength fyh, rupturing at epsSu, set the crushing strain
// epsCu = 0.004 + 1.4 rhoS fyh epsSu / fcc.
Concrete confinedConcrete(const Concrete& plain, double fl, double rhoS, double fyh, double epsSu);

// Reinforcing bars and structural steel: elastic-perfectly plastic (yield fy,
// modulus Es), the same in tension and compression; with strain hardening the
// stress rises from fy at epsSh to fu at epsSu along
// f = fu - (fu - fy) ((epsSu - eps) / (epsSu - epsSh))^2. epsSu also limits
// the bar: beyond it the bar has ruptured and carries nothing.
struct Steel {
  double Es = 0.0;
  double fy = 0.0;
  bool hardening = false;
  double epsSh = 0.0, epsSu = 0.0, fu = 0.0;
  double ruptureStrain = 0.0;  // 0: no rupture limit
  double stress(double eps) const;
  double yieldStrain() const { return Es > 0.0 ? fy / Es : 0.0; }
};

// Seven-wire prestressing strand, the power formula for low-relaxation
// strand: f = Eps e (Q + (1 - Q) / (1 + (Eps e / (K fpu))^R)^(1/R)) <= fpu
// (e the tensile strain), Q = 0.0311, K = 0.939, R = 7.36, Eps = 28500 ksi.
// `prestrain` is the tensile strain locked in the strand when the concrete
// around it carries no strain. Yield is taken at 1 % elongation; the strand
// ruptures at epsPu.
struct Strand {
  double Eps = 0.0;
  double fpu = 0.0;
  double prestrain = 0.0;
  double epsPu = 0.035;
  double tension(double e) const;   // stress of the strand law at tensile strain e
  double stress(double eps) const;  // compression-positive stress at section strain eps
};
Strand strand(double fpu, double initialForce, double area, double psiPerUnit);

}  // namespace torvek_sections
