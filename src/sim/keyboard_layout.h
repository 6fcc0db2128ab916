// The simulated keyboard's geometry: 110 keys of the key table wired to a
// matrix of 6 LED rows by 18 columns and to a switch matrix of 6 rows by 21
// columns, as the keyboard describes itself in feature reports 16 to 18.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace varkel::sim {

constexpr int kKeyCount = 110;
constexpr int kSimLedRows = 6;
constexpr int kSimLedColumns = 18;
constexpr int kSimKeyRows = 6;
constexpr int kSimKeyColumns = 21;

// LED code of a matrix position: column × 8 + row.
constexpr uint8_t LedCode(int row, int column) { return static_cast<uint8_t>(column * 8 + row); }

// Feature report 16 without the id byte: 7 bytes, counts at 2 to 5.
std::array<uint8_t, 7> KeyboardDescription();
// Feature report 17 without the id byte: entry i = LED code of key i + 1,
// 0 for no LED; entries 110 to 255 are 0.
std::array<uint8_t, 256> KeyToLedTable();
// Feature report 18 without the id byte: key rows × key columns, row-major,
// the key index at each switch position or 0xFF where there is none.
std::vector<uint8_t> KeyMatrixTable();

}  // namespace varkel::sim
