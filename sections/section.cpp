/*
 * Turns a section's outlines and bars into fibres for a moment-curvature analysis. Each Shape
 * reports its y extent and integrates its signed area and first moment between two levels, in
 * closed form for a circle and by Simpson's rule on each straight piece of a polygon.
 * Section::build takes the depth from the added shapes and the points, then cuts every part into
 * equal layers, summing its shapes per layer so subtracted outlines cancel, and puts one fibre at
 * each layer's centroid. materials, parts and points are filled first; fibres, extents and area()
 * are read after build.
 */
#include "section.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace torvek_sections {

namespace {

// Area and first moment (about the circle's centre) of the part of a circle
// of radius R between u = -R and u.
double circleArea(double R, double u) {
  // Integral of the chord width 2*sqrt(R*R - v*v) from -R to u; for R = 1 it gives 0 at u = -1,
  // pi/2 at u = 0 and pi at u = 1.
  return u * std::sqrt(R * R - u * u) + R * R * std::asin(u / R) + 0.5 * M_PI * R * R;
}
double circleMoment(double R, double u) {
  // Integral of v times the chord width; it is zero at u = -R and u = R. R = 1, u = 0 gives -2/3,
  // a centroid at -4/(3*pi).
  const double s = R * R - u * u;
  return -(2.0 / 3.0) * s * std::sqrt(s);
}

}  // namespace

double Shape::yMin() const { return kind == Kind::Circle ? yc - radius : ys.front(); }
double Shape::yMax() const { return kind == Kind::Circle ? yc + radius : ys.back(); }

void Shape::integrate(double y1, double y2, double& area, double& moment) const {
  area = moment = 0.0;
  const double a = std::max(y1, yMin()), b = std::min(y2, yMax());
  if (!(b > a)) return;
  if (kind == Kind::Circle) {
    // Clamping keeps R*R - u*u from going negative through rounding at the circle's edges.
    const double ua = std::clamp(a - yc, -radius, radius), ub = std::clamp(b - yc, -radius, radius);
    const double A = circleArea(radius, ub) - circleArea(radius, ua);
    const double Q = circleMoment(radius, ub) - circleMoment(radius, ua);
    area = sign * A;
    // Q is taken about the circle's centre; adding yc*A moves it to y = 0.
    moment = sign * (Q + yc * A);
    return;
  }
  // Piecewise-linear width: Simpson's rule is exact for w and y w on each
  // straight piece.
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    const double s = std::max(a, ys[k]), e = std::min(b, ys[k + 1]);
    // Skips pieces outside [a, b] and zero-length pieces (a step in width), so span is never zero
    // below.
    if (!(e > s)) continue;
    const double span = ys[k + 1] - ys[k];
    auto w = [&](double y) { return widths[k] + (widths[k + 1] - widths[k]) * (y - ys[k]) / span; };
    const double m = 0.5 * (s + e);
    const double h = e - s;
    // Example: widths 2 to 4 over y 0 to 2 give area 2/6*(2+12+4) = 6 and moment 2/6*(0+12+8) =
    // 20/3.
    area += sign * h / 6.0 * (w(s) + 4.0 * w(m) + w(e));
    moment += sign * h / 6.0 * (s * w(s) + 4.0 * m * w(m) + e * w(e));
  }
}

Shape circle(double diameter, double yc, double sign) {
  Shape s;
  s.kind = Shape::Kind::Circle;
  s.radius = 0.5 * diameter;
  s.yc = yc;
  s.sign = sign;
  return s;
}

Shape rectangle(double width, double y1, double y2, double sign) { return polygon({y1, y2}, {width, width}, sign); }

Shape polygon(std::vector<double> ys, std::vector<double> widths, double sign) {
  Shape s;
  s.kind = Shape::Kind::Polygon;
  s.ys = std::move(ys);
  s.widths = std::move(widths);
  s.sign = sign;
  return s;
}

double Material::stress(double eps) const {
  switch (role) {
    case Role::Concrete:
    case Role::ConfinedCore: return concrete.stress(eps);
    case Role::Bar:
    case Role::StructuralSteel: return steel.stress(eps);
    case Role::Strand: return strand.stress(eps);
  }
  return 0.0;
}

int Section::addMaterial(const Material& m) {
  materials.push_back(m);
  return static_cast<int>(materials.size()) - 1;
}

void Section::addPart(const std::string& name, int material, std::vector<Shape> shapes) {
  parts.push_back({name, material, std::move(shapes)});
}

void Section::addPoint(double y, double area, int material, int displaced) {
  points.push_back({y, area, material, displaced});
}

// Sums the signed fibre areas of the last build, so the negative fibres of displaced concrete make
// it a net area.
double Section::area(int m) const {
  double a = 0.0;
  for (const Fibre& f : fibres_)
    if (f.material == m) a += f.area;
  return a;
}

void Section::build(int layers) {
  fibres_.clear();
  const double inf = std::numeric_limits<double>::infinity();
  matYMin_.assign(materials.size(), inf);
  matYMax_.assign(materials.size(), -inf);
  yMin_ = inf;
  yMax_ = -inf;
  for (const Component& p : parts) {
    for (const Shape& s : p.shapes) {
      // Subtracted shapes do not widen the section's or the material's extents.
      if (s.sign < 0.0) continue;
      yMin_ = std::min(yMin_, s.yMin());
      yMax_ = std::max(yMax_, s.yMax());
      auto m = static_cast<size_t>(p.material);
      matYMin_[m] = std::min(matYMin_[m], s.yMin());
      matYMax_[m] = std::max(matYMax_[m], s.yMax());
    }
  }
  for (const Point& pt : points) {
    yMin_ = std::min(yMin_, pt.y);
    yMax_ = std::max(yMax_, pt.y);
    auto m = static_cast<size_t>(pt.material);
    matYMin_[m] = std::min(matYMin_[m], pt.y);
    matYMax_[m] = std::max(matYMax_[m], pt.y);
  }
  // With nothing added, or zero depth, no fibres are built and the extents stay at +inf and -inf.
  if (!(yMax_ > yMin_)) return;
  // layers must be at least 1. Example: y from -10 to 10 with 400 layers gives t = 0.05.
  const double t = (yMax_ - yMin_) / layers;
  for (const Component& p : parts) {
    for (int k = 0; k < layers; ++k) {
      // The last layer ends exactly at yMax_, so rounding in k * t leaves no strip uncut.
      const double y1 = yMin_ + k * t, y2 = k + 1 == layers ? yMax_ : y1 + t;
      double area = 0.0, moment = 0.0;
      for (const Shape& s : p.shapes) {
        double a = 0.0, q = 0.0;
        s.integrate(y1, y2, a, q);
        area += a;
        moment += q;
      }
      // Rounding can leave a sliver where an outline is taken out of itself.
      if (area > 1e-12 * t * (yMax_ - yMin_)) fibres_.push_back({std::clamp(moment / area, y1, y2), area, p.material});
    }
  }
  for (const Point& pt : points) {
    if (!(pt.area > 0.0)) continue;
    fibres_.push_back({pt.y, pt.area, pt.material});
    // A negative fibre in the displaced material takes the bar's area out of the concrete at the
    // same y.
    if (pt.displaced >= 0) fibres_.push_back({pt.y, -pt.area, pt.displaced});
  }
}

}  // namespace torvek_sections
