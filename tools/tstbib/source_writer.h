// Statements written out as source text, in the form the reader takes.
#pragma once

#include <string>
#include <vector>

#include "source_model.h"

namespace tstbib {

std::string quoted(const kit::Text& text);
std::string writeStatements(const std::vector<Statement>& statements);

}  // namespace tstbib
