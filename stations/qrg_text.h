#pragma once

#include <QString>

#include <optional>

namespace zorvan {

// Frequencies in kHz as the operator sees them: two decimals, decimal comma ('9450,00').
QString format_qrg(double khz);
// Reads a frequency typed with a decimal comma or point ('9450,5', '9450.5', '09450,00');
// nothing when the text is not a number.
std::optional<double> parse_qrg(const QString& text);

} // namespace zorvan
