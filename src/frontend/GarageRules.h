// The garage's and the selection screens' rules that need no scene: where each motorcycle and
// rider stands in the showroom and how browsing moves between them, the paint steps, the
// selection screens' browsing orders, and the check every stored index passes before a screen
// uses it.
#pragma once
#include <array>
#include <optional>

#include "core/Enums.h"

namespace sk::garage {

constexpr int kCarCount = 7;

// A motorcycle's display model in the showroom and the camera slot that shows it.
struct CarSlot {
  ePlayerCarType car;
  int displayIndex;  // into the seven display motorcycles
  int camSlot;
};
// Of a motorcycle the table does not know: the first entry.
const CarSlot& slotOf(ePlayerCarType car);
// The motorcycle a camera slot shows (slots 0..6; others wrap into that range).
const CarSlot& slotAt(int camSlot);
// Browsing the showroom: "next" is the slot to the left (0 wraps to 6), "previous" to the right.
int nextCarSlot(int camSlot);
int prevCarSlot(int camSlot);

// A rider's camera slot, and the moves of the rider arrows: the rider, its slot, the speed.
struct RiderMove {
  ePlayerConductorType rider;
  int slot;
  float speed;
};
// Of a rider outside the four: nullopt (the camera stays where it is).
std::optional<int> riderSlot(ePlayerConductorType rider);
RiderMove nextDriver(ePlayerConductorType from);
RiderMove prevDriver(ePlayerConductorType from);

// The garage's paint arrow goes round: after the last paint comes the first.
int nextPaintWrapped(int current, int count);
// The selection screen's paint arrows stop at both ends: nullopt past either end.
std::optional<int> paintStep(int current, int delta, int count);

// The selection screens' browsing orders.
extern const std::array<ePlayerCarType, kCarCount> kCarOrder;
// Six places of which only the first three differ; the rest repeat the first rider.
extern const std::array<ePlayerConductorType, 6> kRiderOrder;
// i moved by delta, going round a list of `size`.
int wrapIndex(int i, int delta, int size);

// An index read from the preferences, to be used on a list of `size`: itself when inside
// 0..size-1, else 0 (with a log line naming `what`).
int checkedIndex(int stored, int size, const char* what);
// A motorcycle type read from the preferences: itself when it is one of the seven, else
// `fallback`.
ePlayerCarType checkedCar(int stored, ePlayerCarType fallback);
ePlayerConductorType checkedRider(int stored, ePlayerConductorType fallback);

}  // namespace sk::garage
