// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <vector>

// How the benchmarks sum up their runs: the least, the median and the most.
namespace zorvan::bench {

struct Spread {
    double min = 0.0;
    double median = 0.0;
    double max = 0.0;
};

// All zero for no values.
inline Spread spread(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

} // namespace zorvan::bench
