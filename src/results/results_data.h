#pragma once
// Results kept for the plot-data file: per-station results of the latest
// results pass and the support results.
namespace torvek {

struct ResultsData {};

}  // namespace torvek
