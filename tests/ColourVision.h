// A test tool: how a colour looks with a colour-vision deficiency (Machado, Oliveira and
// Fernandes 2009, severity 1, on linear RGB) and how far apart two colours are (CIE76 ΔE in
// CIELAB, D65). Used to check that the safe palette's colours stay apart for those players.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>

namespace sk::test {

enum class Vision { Normal, Protanopia, Deuteranopia, Tritanopia };
constexpr Vision kDeficiencies[] = {Vision::Protanopia, Vision::Deuteranopia, Vision::Tritanopia};
inline const char* visionName(Vision v) {
  switch (v) {
    case Vision::Protanopia: return "protanopia";
    case Vision::Deuteranopia: return "deuteranopia";
    case Vision::Tritanopia: return "tritanopia";
    default: return "normal";
  }
}

using Srgb = std::array<double, 3>;  // 0..1

inline double toLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
inline double toSrgb(double c) { return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055; }

inline Srgb simulate(const Srgb& c, Vision v) {
  static constexpr double kM[4][3][3] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}},
      {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}},
      {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}};
  const auto& m = kM[int(v)];
  double l[3] = {toLinear(c[0]), toLinear(c[1]), toLinear(c[2])};
  Srgb out{};
  for (int i = 0; i < 3; ++i)
    out[size_t(i)] = toSrgb(std::clamp(m[i][0] * l[0] + m[i][1] * l[1] + m[i][2] * l[2], 0.0, 1.0));
  return out;
}

inline std::array<double, 3> lab(const Srgb& c) {
  double r = toLinear(c[0]), g = toLinear(c[1]), b = toLinear(c[2]);
  double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047, y = 0.2126 * r + 0.7152 * g + 0.0722 * b,
         z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
  auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

inline double deltaE(const Srgb& a, const Srgb& b) {
  auto p = lab(a), q = lab(b);
  return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
}

}  // namespace sk::test
