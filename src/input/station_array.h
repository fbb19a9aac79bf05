#pragma once
#include <array>
#include <cstddef>

namespace torvek {

// Station arrays have 416 slots for stations -4 .. 411, so a wall has at most
// 408 increments (station n + 3 must fit).
inline constexpr int kFirstStation = -4;
inline constexpr int kLastStation = 411;
inline constexpr int kStationSlots = kLastStation - kFirstStation + 1;  // 416
inline constexpr int kMaxIncrements = 408;

// One value per station, addressed by station number (-4 .. 411).
template <typename T>
class StationArray {
 public:
  T& operator[](int station) { return v_[slot(station)]; }
  const T& operator[](int station) const { return v_[slot(station)]; }
  void fill(const T& value) { v_.fill(value); }
  void fill(int fromStation, int toStation, const T& value) {
    for (int s = fromStation; s <= toStation; ++s) (*this)[s] = value;
  }

 private:
  static size_t slot(int station) {
    int k = station - kFirstStation;
    // A station outside the slots is a programming error; the readers reject
    // out-of-range stations before they reach an array.
    if (k < 0 || k >= kStationSlots) k = k < 0 ? 0 : kStationSlots - 1;
    return static_cast<size_t>(k);
  }
  std::array<T, kStationSlots> v_{};
};

}  // namespace torvek
