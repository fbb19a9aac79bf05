#include "materials.h"

#include <algorithm>
#include <cmath>

namespace torvek_sections {

double Concrete::stress(double eps) const {
  if (eps <= 0.0) {
    // Tension: elastic up to rupture, nothing once cracked.
    return -eps <= crackingStrain() ? Ec * eps : 0.0;
  }
  if (confined) {
    const double Esec = fcc / epscc;
    if (Ec <= Esec) return std::min(Ec * eps, fcc);  // no curvature left in the law
    const double r = Ec / (Ec - Esec);
    const double x = eps / epscc;
    return fcc * x * r / (r - 1.0 + std::pow(x, r));
  }
  if (eps <= eps0) {
    const double x = eps / eps0;
    return fc * (2.0 * x - x * x);
  }
  if (eps <= eps85) return fc * (1.0 - 0.15 * (eps - eps0) / (eps85 - eps0));
  if (eps < epsSp) return 0.85 * fc * (epsSp - eps) / (epsSp - eps85);
  return 0.0;
}

Concrete unconfinedConcrete(double fc, double psiPerUnit) {
  Concrete c;
  c.fc = fc;
  const double fcPsi = fc * psiPerUnit;
  c.Ec = 57000.0 * std::sqrt(fcPsi) / psiPerUnit;
  c.fr = 7.5 * std::sqrt(fcPsi) / psiPerUnit;
  c.eps0 = 2.0 * fc / c.Ec;
  // Very strong concrete peaks late: keep the descent after the peak.
  c.eps85 = std::max(0.0038, c.eps0 + 0.001);
  c.epsSp = c.eps85 + 0.0012;
  c.epsCu = std::max(0.003, c.eps0);
  return c;
}

Concrete confinedConcrete(const Concrete& plain, double fl, double rhoS, double fyh, double epsSu) {
  Concrete c = plain;
  if (!(fl > 0.0) || !(plain.fc > 0.0)) return c;
  const double ratio = fl / plain.fc;
  c.confined = true;
  c.fcc = plain.fc * (-1.254 + 2.254 * std::sqrt(1.0 + 7.94 * ratio) - 2.0 * ratio);
  c.epscc = plain.eps0 * (1.0 + 5.0 * (c.fcc / plain.fc - 1.0));
  c.epsCu = std::max(plain.epsCu, 0.004 + 1.4 * rhoS * fyh * epsSu / c.fcc);
  return c;
}

double Steel::stress(double eps) const {
  const double a = std::fabs(eps);
  const double sign = eps < 0.0 ? -1.0 : 1.0;
  if (ruptureStrain > 0.0 && a > ruptureStrain) return 0.0;
  if (a * Es <= fy) return Es * eps;
  if (!hardening || a <= epsSh) return sign * fy;
  if (a >= epsSu) return sign * fu;
  const double t = (epsSu - a) / (epsSu - epsSh);
  return sign * (fu - (fu - fy) * t * t);
}

namespace {
constexpr double kQ = 0.0311, kK = 0.939, kR = 7.36;
}

double Strand::tension(double e) const {
  if (e <= 0.0) return Eps * e;              // a strand pushed into compression: elastic
  if (epsPu > 0.0 && e > epsPu) return 0.0;  // ruptured
  const double x = Eps * e / (kK * fpu);
  const double f = Eps * e * (kQ + (1.0 - kQ) / std::pow(1.0 + std::pow(x, kR), 1.0 / kR));
  return std::min(f, fpu);
}

double Strand::stress(double eps) const { return -tension(prestrain - eps); }

Strand strand(double fpu, double initialForce, double area, double psiPerUnit) {
  Strand s;
  s.Eps = 28.5e6 / psiPerUnit;
  s.fpu = fpu;
  const double fi = area > 0.0 ? initialForce / area : 0.0;
  if (fi > 0.0 && fpu > 0.0) {
    // The strain of the law at the initial stress (the law rises steadily up
    // to fpu, so halving finds it); a stress at or over fpu locks fpu's strain.
    double lo = 0.0, hi = s.epsPu;
    for (int k = 0; k < 200; ++k) {
      const double mid = 0.5 * (lo + hi);
      if (s.tension(mid) < fi && s.tension(mid) > 0.0)
        lo = mid;
      else
        hi = mid;
    }
    s.prestrain = 0.5 * (lo + hi);
  }
  return s;
}

}  // namespace torvek_sections
