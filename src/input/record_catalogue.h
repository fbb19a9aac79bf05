#pragma once
// The description of the input data file lives in the public headers: the
// front ends read it too.
#include "torvek/input_description.h"
