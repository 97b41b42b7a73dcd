#pragma once

#include <cstdint>

// The .db version the writer produces and the highest the reader accepts;
// record versions above it read like it.
inline constexpr uint32_t kDbCurrentVersion = 11;
