#pragma once

#include <cmath>

namespace dovrek::server {

// A basket line holds a whole number of pieces from 1 to 10,000, whatever adds and changes led
// to it; an order takes only such lines. The same rule in SQL, for a row of sepet (named, so it
// also reads in an upsert, where PostgreSQL sees two rows).
inline constexpr double kMaxLineQuantity = 10000;
inline bool isLineQuantity(double q) { return std::isfinite(q) && q >= 1 && q <= kMaxLineQuantity && q == std::floor(q); }
inline constexpr const char *kLineQuantitySql = "(sepet.miktar BETWEEN 1 AND 10000 AND sepet.miktar = ROUND(sepet.miktar))";

} // namespace dovrek::server
