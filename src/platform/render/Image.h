// RGBA8 pictures on the CPU: PNG files read and written through stb, screenshots.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace sk {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows top to bottom

  bool empty() const { return width <= 0 || height <= 0; }
  const uint8_t* pixel(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
  // Pixel with the origin at the bottom left, as screen and touch coordinates are.
  const uint8_t* pixelFromBottom(int x, int y) const { return pixel(x, height - 1 - y); }
  bool hasAlpha() const;
  void flipRows();
  // The next mip level (each side halved, rounded down, at least 1): every texel is the
  // bilinear sample at its centre, as a GPU's linear blit makes the level.
  Image halved() const;

  // Top row first after loading, whatever the file; false with a log line on failure.
  bool loadPng(const std::string& path);
  bool savePng(const std::string& path) const;
};

}  // namespace sk
