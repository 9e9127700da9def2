// The viewing loop's angle arithmetic: how far a mickey of mouse motion
// turns the model, and the factor the angle read-out turns radians into
// degrees with.  The host's --render plans its motions with the same values.
#pragma once

namespace korvantise {

inline constexpr double kLonStep = 0.003;   // radians a mickey to the right
inline constexpr double kLatStep = -0.003;  // radians a mickey down
inline constexpr double kDegreesPerRadian = 57.296;  // the read-out's factor

}  // namespace korvantise
