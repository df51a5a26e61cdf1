#include "platform/render/Image.h"

#include <cstdio>
#include <cstring>

#include <stb_image.h>
#include <stb_image_write.h>

#include "platform/Files.h"
#include "platform/Log.h"

namespace sk {

bool Image::hasAlpha() const {
  for (size_t i = 3; i < rgba.size(); i += 4)
    if (rgba[i] < 250) return true;
  return false;
}

void Image::flipRows() {
  size_t row = size_t(width) * 4;
  std::vector<uint8_t> tmp(row);
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = &rgba[size_t(y) * row];
    uint8_t* b = &rgba[size_t(height - 1 - y) * row];
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
}

bool Image::loadPng(const std::string& path) {
  auto bytes = files::read(path);
  if (!bytes) {
    log::error("picture " + path + " cannot be read");
    return false;
  }
  int w = 0, h = 0, n = 0;
  stbi_set_flip_vertically_on_load_thread(0);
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
