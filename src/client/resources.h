#pragma once

namespace dovrek {

// The client's resources (style sheet, logo) live in a static library: they are registered
// here before their first use, once, whoever comes first.
void initClientResources();

} // namespace dovrek
