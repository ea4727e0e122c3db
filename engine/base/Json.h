// The few JSON pieces the scene dump and the widgets write: quoted strings and rounded numbers.
#pragma once
#include <string>

namespace stage {

// A JSON string literal: UTF-8 passed through, quotes, backslashes and control characters escaped.
std::string jsonQuote(const std::string& utf8);
// At most two decimals, no trailing zeros, no "-0"; null for NaN and infinities.
std::string jsonNumber(double value);

}  // namespace stage
