/*
 * Works out showroom places, browsing steps and index checks from fixed tables and arithmetic,
 * with no changing state. Motorcycles use camera slots 0 to 6, which wrap round, while riders use
 * the negative slots -1 to -4 and move along a fixed ring.
 */
#include "frontend/GarageRules.h"

#include <string>

#include "platform/Log.h"

namespace sk::garage {

namespace {
// By camera slot, left to right.
constexpr std::array<CarSlot, kCarCount> kSlots{{
    {ePlayerCarType::MotoLotus, 6, 0},
    {ePlayerCarType::MotoDucati1199, 1, 1},
    {ePlayerCarType::MotoChopper, 4, 2},
    {ePlayerCarType::MotoBrough, 2, 3},
    {ePlayerCarType::MotoDucati, 0, 4},
    {ePlayerCarType::MotoHarley, 3, 5},
    {ePlayerCarType::MotoDucati900, 5, 6},
}};
// In C++ the remainder keeps the sign of i, so the size is added before a second remainder: -1
// with size 7 gives -1, then 6. The size must not be zero.
int wrap(int i, int size) { return ((i % size) + size) % size; }
}  // namespace

// A place in this order is neither a motorcycle type nor a camera slot: place 0 is MotoHarley,
// which stands at camera slot 5.
const std::array<ePlayerCarType, kCarCount> kCarOrder{
    ePlayerCarType::MotoHarley, ePlayerCarType::MotoDucati,    ePlayerCarType::MotoDucati1199, ePlayerCarType::MotoChopper,
    ePlayerCarType::MotoBrough, ePlayerCarType::MotoDucati900, ePlayerCarType::MotoLotus};

const std::array<ePlayerConductorType, 6> kRiderOrder{
    ePlayerConductorType::BikerMale, ePlayerConductorType::SexyGirl,  ePlayerConductorType::Grimbald,
    ePlayerConductorType::BikerMale, ePlayerConductorType::BikerMale, ePlayerConductorType::BikerMale};

const CarSlot& slotOf(ePlayerCarType car) {
  for (const CarSlot& s : kSlots)
    if (s.car == car) return s;
  return kSlots[0];
}

// Indexes the table directly, so its entries must stay in camSlot order. Slot 7 gives the first
// entry, -1 the last.
const CarSlot& slotAt(int camSlot) { return kSlots[size_t(wrap(camSlot, kCarCount))]; }
int nextCarSlot(int camSlot) { return wrap(camSlot - 1, kCarCount); }
int prevCarSlot(int camSlot) { return wrap(camSlot + 1, kCarCount); }

std::optional<int> riderSlot(ePlayerConductorType rider) {
  switch (rider) {
    case ePlayerConductorType::BikerMale: return -3;
    case ePlayerConductorType::SexyGirl: return -2;
    case ePlayerConductorType::Grimbald: return -1;
    case ePlayerConductorType::GhostPumpkin: return -4;
  }
  return std::nullopt;
}

// The ring runs BikerMale, GhostPumpkin, Grimbald, SexyGirl and back to BikerMale. The step
// between BikerMale and GhostPumpkin has speed 3, the others 2. A value outside the four moves as
// BikerMale does.
RiderMove nextDriver(ePlayerConductorType from) {
  switch (from) {
    case ePlayerConductorType::SexyGirl: return {ePlayerConductorType::BikerMale, -3, 2};
    case ePlayerConductorType::Grimbald: return {ePlayerConductorType::SexyGirl, -2, 2};
    case ePlayerConductorType::GhostPumpkin: return {ePlayerConductorType::Grimbald, -1, 2};
    case ePlayerConductorType::BikerMale: break;
  }
  return {ePlayerConductorType::GhostPumpkin, -4, 3};
}

// The same ring backwards, so the two methods must be changed together.
RiderMove prevDriver(ePlayerConductorType from) {
  switch (from) {
    case ePlayerConductorType::SexyGirl: return {ePlayerConductorType::Grimbald, -1, 2};
    case ePlayerConductorType::Grimbald: return {ePlayerConductorType::GhostPumpkin, -4, 2};
    case ePlayerConductorType::GhostPumpkin: return {ePlayerConductorType::BikerMale, -3, 3};
    case ePlayerConductorType::BikerMale: break;
  }
  return {ePlayerConductorType::SexyGirl, -2, 2};
}

int nextPaintWrapped(int current, int count) {
  if (count <= 0) return 0;
  int next = current + 1;
  // An index already out of range also returns to 0: with 5 paints, both 4 and 9 give 0.
  return next >= count || next < 0 ? 0 : next;
}

std::optional<int> paintStep(int current, int delta, int count) {
  int next = current + delta;
  // A count of 0 gives nullopt for every step.
  if (next < 0 || next >= count) return std::nullopt;
  return next;
}

// The size check keeps wrap() from dividing by zero.
int wrapIndex(int i, int delta, int size) { return size > 0 ? wrap(i + delta, size) : 0; }

int checkedIndex(int stored, int size, const char* what) {
  // An empty list also gives 0, so the caller must know the list has an entry before using the
  // result.
  if (stored >= 0 && stored < size) return stored;
  log::warning(std::string("stored ") + what + " " + std::to_string(stored) + " is out of range; using the first");
  return 0;
}

ePlayerCarType checkedCar(int stored, ePlayerCarType fallback) {
  if (stored >= 0 && stored < kCarCount) return ePlayerCarType(stored);
  log::warning("stored motorcycle " + std::to_string(stored) + " is not one of the seven");
  return fallback;
}

ePlayerConductorType checkedRider(int stored, ePlayerConductorType fallback) {
  // Relies on GhostPumpkin having the highest value of the riders.
  if (stored >= 0 && stored <= int(ePlayerConductorType::GhostPumpkin)) return ePlayerConductorType(stored);
  log::warning("stored rider " + std::to_string(stored) + " is not one of the four");
  return fallback;
}

}  // namespace sk::garage
