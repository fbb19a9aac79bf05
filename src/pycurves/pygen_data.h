#pragma once
// Data of the p-y curve generator: p-y layers, depth profiles, overburden
// tables and the user curves handed to the generator.
namespace torvek {

struct PyGenData {};

}  // namespace torvek
