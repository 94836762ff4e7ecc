// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "virtual_event_loop.h"

#include <chrono>
#include <functional>

namespace zorvan::testing {

// Advances virtual time a millisecond at a time until `done` holds, so a test stops at the
// first moment a situation has arisen; false once `limit` has passed without it.
inline bool run_until(VirtualEventLoop& loop, const std::function<bool()>& done,
                      std::chrono::nanoseconds limit = std::chrono::seconds(10))
{
    const auto end = loop.now() + limit;
    while (!done()) {
        if (loop.now() >= end)
            return false;
        loop.advance(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace zorvan::testing
