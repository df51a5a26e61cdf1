/*
 * Keeps decoded pictures in a process-wide map from generated texture names to images. decode()
 * checks and unpacks the bytes, then hands over to create(), which registers the image; the
 * destructor removes the entry again.
 */
#include "platform/render/Sprite.h"

#include <limits>
#include <map>

#include <stb_image.h>

namespace sk {

namespace {
constexpr const char* kPrefix = "runtime:";
// Shared by every engine and the renderer; names are never reused.
std::map<std::string, std::shared_ptr<const Image>>& images() {
  static std::map<std::string, std::shared_ptr<const Image>> m;
  return m;
}
uint64_t& serial() {
  static uint64_t s = 0;
  return s;
}
}  // namespace

std::shared_ptr<Sprite> Sprite::create(Image image, Vec2 pivot, float pixelsPerUnit) {
  // Written as a negation so that NaN is refused as well as zero and negative scales.
  if (image.empty() || !(pixelsPerUnit > 0)) return nullptr;
  std::shared_ptr<Sprite> s(new Sprite());
  s->texture_ = kPrefix + std::to_string(++serial());
  s->width_ = image.width;
  s->height_ = image.height;
  s->pivot_ = pivot;
  s->pixelsPerUnit_ = pixelsPerUnit;
  images()[s->texture_] = std::make_shared<const Image>(std::move(image));
  return s;
}

std::shared_ptr<Sprite> Sprite::decode(const std::string& bytes, std::string& error, Vec2 pivot, float pixelsPerUnit) {
  // stb_image takes the length as an int, so longer input is refused before the casts below.
  if (bytes.empty() || bytes.size() > size_t(std::numeric_limits<int>::max())) {
    error = "no picture";
    return nullptr;
  }
  int w = 0, h = 0, n = 0;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  // Refuse pictures that would take too much memory before decoding them.
  if (!stbi_info_from_memory(data, int(bytes.size()), &w, &h, &n) || w <= 0 || h <= 0 || w > 4096 || h > 4096) {
    error = w > 4096 || h > 4096 ? "picture too large" : "not a picture";
    return nullptr;
  }
  // Keeps rows in file order, top row first, whatever flip setting this thread had before.
  stbi_set_flip_vertically_on_load_thread(0);
  // The final 4 forces RGBA output even for grey or RGB files, which is why the copy below takes w
  // * h * 4 bytes.
  unsigned char* px = stbi_load_from_memory(data, int(bytes.size()), &w, &h, &n, 4);
  if (!px) {
    error = stbi_failure_reason() ? stbi_failure_reason() : "not a picture";
    return nullptr;
  }
  Image img;
  img.width = w;
  img.height = h;
  img.rgba.assign(px, px + size_t(w) * size_t(h) * 4);
  stbi_image_free(px);
  return create(std::move(img), pivot, pixelsPerUnit);
}

// Drops only the map's reference; a caller still holding the pointer from runtimeImage() keeps the
// pixels alive.
Sprite::~Sprite() { images().erase(texture_); }

std::shared_ptr<const Image> Sprite::runtimeImage(const std::string& texture) {
  auto it = images().find(texture);
  return it == images().end() ? nullptr : it->second;
}

bool Sprite::isRuntimeTexture(const std::string& texture) { return texture.rfind(kPrefix, 0) == 0; }

}  // namespace sk
