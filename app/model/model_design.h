#pragma once
// The strength data of a wall model for the design checks: the cross
// sections' [strength], the tie-backs' and struts' [support.strength] and the
// limits of [design] (docs/design-checks.md). The deck has no place for
// them: they stay in the model, and `torvek run` hands them to the checks
// beside the deck it writes.
#include <optional>
#include <string>

#include "design_input.h"
#include "model_toml.h"

namespace torvek_model {

// Reads the strength data of a model that deckFromModel accepted; every
// error at once in `diag` (false when there is any). `design` stays empty
// for a model that asks for no check: one without a [design] table and
// without any [strength] table. `deckText` is the
// model's deck with its moment-curvature tables: sections of concrete (or
// steel) given by their geometry get their first-yield and nominal moments
// from the moment-curvature generator at the axial thrust of their first
// table.
bool designFromModel(const std::string& text, const std::string& name, const std::string& deckText,
                     std::optional<torvek_design::DesignInput>& design, Diagnostics& diag);

}  // namespace torvek_model
