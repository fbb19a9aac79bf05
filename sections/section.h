#pragma once
// A cross section cut into fibres, for a moment-curvature analysis about one
// axis. y is the coordinate in the direction of bending (the strain varies
// with y, compression on the side of positive y for a positive curvature);
// the section's reference axis is y = 0, the centre of the outline.
//
// The concrete, the casing and the steel shapes are cut into thin layers
// normal to y; each layer of each part becomes one fibre at the centroid of
// its area, with the layer's area integrated exactly from the outline (a
// circle by its segment formula, straight-sided outlines by their width).
// A bar or strand is one fibre at its centre; the concrete it displaces is
// taken out of the concrete at the same place.
#include <string>
#include <vector>

#include "materials.h"

namespace torvek_sections {

// One outline, added (sign +1) or taken away (-1).
struct Shape {
  enum class Kind { Circle, Polygon } kind = Kind::Circle;
  double sign = 1.0;
  double yc = 0.0, radius = 0.0;  // circle
  // Polygon symmetric about the y axis: its width at increasing y, linear in
  // between (a rectangle is two breakpoints at each of its edges).
  std::vector<double> ys, widths;

  double yMin() const;
  double yMax() const;
  // Area and first moment about y = 0 of the part between y1 and y2 (signed).
  void integrate(double y1, double y2, double& area, double& moment) const;
};

Shape circle(double diameter, double yc = 0.0, double sign = 1.0);
Shape rectangle(double width, double y1, double y2, double sign = 1.0);
Shape polygon(std::vector<double> ys, std::vector<double> widths, double sign = 1.0);

// What a part of the section is, for the key points and the limit states.
enum class Role { Concrete, ConfinedCore, Bar, Strand, StructuralSteel };

struct Material {
  Role role = Role::Concrete;
  Concrete concrete;
  Steel steel;
  Strand strand;
  double stress(double eps) const;
};

struct Component {
  std::string name;  // "concrete", "casing", ... for messages
  int material = 0;
  std::vector<Shape> shapes;
};

struct Point {  // a bar or a strand
  double y = 0.0, area = 0.0;
  int material = 0;
  int displaced = -1;  // material of the concrete it displaces (-1: none)
};

struct Fibre {
  double y = 0.0, area = 0.0;
  int material = 0;
};

class Section {
 public:
  std::vector<Material> materials;
  std::vector<Component> parts;
  std::vector<Point> points;

  int addMaterial(const Material& m);
  void addPart(const std::string& name, int material, std::vector<Shape> shapes);
  void addPoint(double y, double area, int material, int displaced);

  // Cuts the parts into `layers` layers over the depth and builds the fibres.
  void build(int layers = 400);

  const std::vector<Fibre>& fibres() const { return fibres_; }
  double yMin() const { return yMin_; }
  double yMax() const { return yMax_; }
  // Extreme y of the parts made of material m (NaN-free: yMin > yMax when none).
  double materialYMin(int m) const { return matYMin_[static_cast<size_t>(m)]; }
  double materialYMax(int m) const { return matYMax_[static_cast<size_t>(m)]; }
  // Area of material m (net of what bars displace).
  double area(int m) const;

 private:
  std::vector<Fibre> fibres_;
  double yMin_ = 0.0, yMax_ = 0.0;
  std::vector<double> matYMin_, matYMax_;
};

}  // namespace torvek_sections
