#pragma once

namespace dovrek {

// The client's own version number; the server announces the current one at sign-in.
inline constexpr int kClientVersion = 7;

} // namespace dovrek
