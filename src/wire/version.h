#pragma once

namespace dovrek {

// The client version this source tree builds. The client compares it with the version the server
// announces at sign-in; the server announces it when its database names none.
inline constexpr int kClientVersion = 7;

} // namespace dovrek
