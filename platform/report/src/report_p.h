#pragma once

namespace qv::report {

// Air the measurer leaves under the last line; a box that lacks no more than
// this still holds its text.
inline constexpr double kAir = 0.6;

} // namespace qv::report
