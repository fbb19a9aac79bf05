#pragma once
// The results structure of a run, shared by every output the front end
// writes (JSON, CSV, the HTML report). The structure itself is the engine's
// public one (torvek/results.h); the names are brought in here so that the
// front end speaks of them in its own namespace.
#include <string>

#include "torvek/results.h"

namespace torvek_app {

using torvek::api::AnchorResult;
using torvek::api::CoefficientRow;
using torvek::api::EarthResultant;
using torvek::api::Envelope;
using torvek::api::EnvelopeStation;
using torvek::api::EnvelopeSupport;
using torvek::api::EnvelopeValue;
using torvek::api::Extreme;
using torvek::api::MomentCurvatureResult;
using torvek::api::NodeReaction;
using torvek::api::PressureRow;
using torvek::api::ProblemResults;
using torvek::api::ProfileFileRow;
using torvek::api::PyCurveResult;
using torvek::api::PyLayerInfo;
using torvek::api::RestraintResult;
using torvek::api::RunResults;
using torvek::api::SoilLayerInfo;
using torvek::api::StationResult;
using torvek::api::Surcharge;
using torvek::api::Wale;
using torvek::api::WaterResultant;

struct UnitNames {
  std::string depth, length, slope, moment, force, forcePerLength, EI, pressure, unitWeight, waleMoment, system;
  std::string curvature;
};
UnitNames unitNames(int unitsCode);

}  // namespace torvek_app
