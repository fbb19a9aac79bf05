#pragma once
// Earth-pressure data: the computational layer table, coefficients, layer
// resultants and the pressure profile. Filled by the earth-pressure driver.
namespace torvek {

struct EarthPressureData {};

}  // namespace torvek
