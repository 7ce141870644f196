#pragma once
// Constants shared by both programs.
#include <cstdint>

constexpr uint8_t NoEntry = 255;      // entry-point index / entry number meaning none
constexpr uint8_t NoRepeater = 255;   // repeater index meaning none
constexpr uint16_t NoSensor = 65535;  // sensor index meaning none
constexpr int32_t NoRead = -1;        // reception index / chain link meaning none
constexpr int32_t MaxSecondsDiff = 2147483647;
