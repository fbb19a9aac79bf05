#pragma once
// `torvek fields`: the fields of the wall model as JSON, for front ends that
// build their forms from them (the workbench). For each record kind the model
// knows: its catalogue id, group and title, and each named field's model key,
// kind, quantity, default unit in US customary and SI, meaning and allowed
// values, all taken from the record catalogue and the model's own tables.
#include <ostream>

namespace torvek_app {

// torvek fields [--json]: writes the description to standard output.
int runFieldsCommand(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace torvek_app
