/*
 * Loads, saves, flips and halves 8-bit RGBA pictures and tests them for transparency. The code
 * relies on rgba holding width * height * 4 bytes, row after row without padding. loadPng replaces
 * the contents only after decoding has succeeded, so a failed load leaves the picture as it was.
 */
#include "platform/render/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <stb_image.h>
#include <stb_image_write.h>

#include "platform/Files.h"
#include "platform/Log.h"

namespace sk {

bool Image::hasAlpha() const {
  // Starts at the first alpha byte and steps by whole pixels. Alpha from 250 up counts as opaque.
  for (size_t i = 3; i < rgba.size(); i += 4)
    if (rgba[i] < 250) return true;
  return false;
}

void Image::flipRows() {
  size_t row = size_t(width) * 4;
  std::vector<uint8_t> tmp(row);
  // Swaps rows from the outside in; with 5 rows it swaps 0 with 4 and 1 with 3, and the middle one
  // stays.
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = &rgba[size_t(y) * row];
    uint8_t* b = &rgba[size_t(height - 1 - y) * row];
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
}

Image Image::halved() const {
  Image out;
  if (empty()) return out;
  // A side of 1 stays 1, so a thin picture can still be halved along its other side.
  out.width = std::max(1, width / 2);
  out.height = std::max(1, height / 2);
  out.rgba.resize(size_t(out.width) * size_t(out.height) * 4);
  // Where each output texel's centre falls in this image: the two texels either side and the
  // weight of the second (edges clamped).
  struct Tap {
    int a, b;
    float t;
  };
  auto taps = [](int from, int to) {
    std::vector<Tap> v(static_cast<size_t>(to));
    float scale = float(from) / float(to);
    for (int i = 0; i < to; ++i) {
      // Going from 5 texels to 2 the scale is 2.5, so output 0 falls at 0.75 and takes a quarter
      // of texel 0 and three quarters of texel 1. From 4 to 2 it falls at 0.5, an even mix.
      float s = (float(i) + 0.5f) * scale - 0.5f;
      float f = std::floor(s);
      int a = std::clamp(int(f), 0, from - 1), b = std::clamp(int(f) + 1, 0, from - 1);
      v[size_t(i)] = {a, b, s - f};
    }
    return v;
  };
  std::vector<Tap> tx = taps(width, out.width), ty = taps(height, out.height);
  for (int y = 0; y < out.height; ++y) {
    const Tap& vy = ty[size_t(y)];
    for (int x = 0; x < out.width; ++x) {
      const Tap& vx = tx[size_t(x)];
      const uint8_t *p00 = pixel(vx.a, vy.a), *p10 = pixel(vx.b, vy.a), *p01 = pixel(vx.a, vy.b), *p11 = pixel(vx.b, vy.b);
      uint8_t* o = &out.rgba[(size_t(y) * size_t(out.width) + size_t(x)) * 4];
      for (int c = 0; c < 4; ++c) {
        float top = float(p00[c]) + (float(p10[c]) - float(p00[c])) * vx.t;
        float bottom = float(p01[c]) + (float(p11[c]) - float(p01[c])) * vx.t;
        // The weights lie between 0 and 1, so the blend stays within a byte. Rounding instead of
        // cutting off keeps repeated halving from darkening the picture.
        o[c] = uint8_t(std::lround(top + (bottom - top) * vy.t));
      }
    }
  }
  return out;
}

bool Image::loadPng(const std::string& path) {
  auto bytes = files::read(path);
  if (!bytes) {
    log::error("picture " + path + " cannot be read");
    return false;
  }
  int w = 0, h = 0, n = 0;
  // Set for this thread at each load, so a flip switched on elsewhere cannot turn the picture
  // upside down.
  stbi_set_flip_vertically_on_load_thread(0);
  // The final 4 asks for four channels whatever the file holds, which the copy's size below
  // depends on.
  unsigned char* data = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes->data()), int(bytes->size()),
                                              &w, &h, &n, 4);
  if (!data) {
    log::error("picture " + path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "not a picture"));
    return false;
  }
  width = w;
  height = h;
  rgba.assign(data, data + size_t(w) * size_t(h) * 4);
  stbi_image_free(data);
  return true;
}

bool Image::savePng(const std::string& path) const {
  if (empty()) return false;
  // Written beside and renamed over, so a half-written screenshot is never left behind.
  std::string tmp = path + ".tmp";
  if (!stbi_write_png(tmp.c_str(), width, height, 4, rgba.data(), width * 4)) {
    log::error("cannot write the picture " + path);
    // A failed write can leave part of the temporary file behind.
    files::remove(tmp);
    return false;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    log::error("cannot write the picture " + path);
    files::remove(tmp);
    return false;
  }
  return true;
}

}  // namespace sk
