/*
 * Completes a deck written from a model with moment-curvature tables for the nonlinear cross
 * sections of types 1 to 9 that came without one, by handing the text and each section's axial
 * thrusts to completeDeckText.
 */
#include "model_sections.h"

#include "sections_command.h"

namespace torvek_app {

bool fillSectionTables(const torvek_model::Deck& deck, std::string& text, std::string& error) {
  bool any = false;
  for (const auto& p : deck.problems)
    for (size_t i = 0; i < p.crossSections.size(); ++i) {
      const auto& cs = p.crossSections[i];
      const int type = cs.nonlinear() ? cs.N2.i(0) : 0;
      if (type >= 1 && type <= 9 && (i >= p.sectionTables.size() || p.sectionTables[i].sets.empty())) any = true;
    }
  if (!any) return true;
  auto thrustsFor = [&](int problem, int crossSection) {
    // Problem and cross-section numbers arrive 1-based; a section with no thrusts of its own gets
    // one set at zero thrust.
    const auto& p = deck.problems[static_cast<size_t>(problem - 1)];
    const auto& cs = p.crossSections[static_cast<size_t>(crossSection - 1)];
    return cs.tableThrusts.empty() ? std::vector<double>{0.0} : cs.tableThrusts;
  };
  std::string completed;
  if (!completeDeckText(text, thrustsFor, completed, error)) return false;
  text = std::move(completed);
  return true;
}

}  // namespace torvek_app
