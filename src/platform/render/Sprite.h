// Pictures made while the game runs (a downloaded promotion picture): the decoded image is kept
// under a generated texture name that any SpriteRenderer can show, for as long as the Sprite
// lives. Content pictures need none of this: a renderer names their PNG directly.
#pragma once
#include <memory>
#include <string>

#include "platform/Math.h"
#include "platform/render/Image.h"

namespace sk {

class Sprite {
 public:
  // The whole picture, its pivot in 0..1 of the picture, so many pixels per world unit.
  static std::shared_ptr<Sprite> create(Image image, Vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100);
  // Decodes PNG, JPEG, GIF or BMP bytes; null (with `error` set) when they are no picture.
  static std::shared_ptr<Sprite> decode(const std::string& bytes, std::string& error, Vec2 pivot = {0.5f, 0.5f},
                                        float pixelsPerUnit = 100);
  ~Sprite();
  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;

  const std::string& texture() const { return texture_; }  // for SpriteRenderer::texture
  int width() const { return width_; }
  int height() const { return height_; }
  Vec2 pivot() const { return pivot_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  Vec2 size() const { return {width_ / pixelsPerUnit_, height_ / pixelsPerUnit_}; }

  // The picture behind a generated texture name, or null (the renderer asks).
  static std::shared_ptr<const Image> runtimeImage(const std::string& texture);
  static bool isRuntimeTexture(const std::string& texture);

 private:
  Sprite() = default;
  std::string texture_;
  int width_ = 0, height_ = 0;
  Vec2 pivot_;
  float pixelsPerUnit_ = 100;
};

}  // namespace sk
