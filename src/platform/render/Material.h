// Materials: a colour, an optional PNG texture, emission and shininess, plus named float and
// colour properties that code sets by name. The shaders read these properties:
//   "_Height"       (float 0..1) fill of a bar: fragments whose texture v is above it are cut
//   "_ReflectColor" (colour)     tint of a sky reflection added on top (paint)
//   "_Blend"        (float 0..1) on the sky material: 0 day colours, 1 night colours
//   "_Cutoff"       (float)      alpha below it is discarded (cut-out foliage, fences)
//   "_Unlit"        (float)      1: no lighting, colour x texture only (screens, sprites)
//   "_MainTex_ST"   (colour)     texture tiling x, y and offset x, y (a road repeating along z)
// Anything else is kept and readable but draws nothing.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/Math.h"

namespace sk {

enum class BlendMode {
  Auto = 0,         // blended when the colour's alpha is below 1 or the texture has alpha
  Opaque = 1,
  Transparent = 2,  // alpha blended, drawn after the opaque scene, back to front
  Additive = 3,     // glows: flares, sparks, flames
};

class Material {
 public:
  Material() = default;
  explicit Material(std::string name) : name(std::move(name)) {}

  std::string name;
  Color color{1, 1, 1, 1};
  std::string texture;  // path under content/textures; empty: none
  Color emission{0, 0, 0, 1};
  float shininess = 0;  // 0 matte .. 1 polished
  BlendMode blend = BlendMode::Auto;
  bool doubleSided = false;
  bool unlit = false;  // or the float "_Unlit" 1
  int renderQueue = 0;  // later queues draw over earlier ones among blended materials

  void setFloat(const std::string& prop, float v);
  float getFloat(const std::string& prop, float def = 0) const;
  bool hasFloat(const std::string& prop) const { return floats_.count(prop) != 0; }
  void setColor(const std::string& prop, Color c);
  // "_Color" is the main colour and "_EmissionColor" the emission, as designers expect.
  Color getColor(const std::string& prop, Color def = {0, 0, 0, 0}) const;
  bool hasColor(const std::string& prop) const;
  const std::map<std::string, float>& floats() const { return floats_; }
  const std::map<std::string, Color>& colors() const { return colors_; }

  // Whether this material is drawn blended, given whether its texture has alpha.
  bool isBlended(bool textureHasAlpha = false) const;
  bool isAdditive() const { return blend == BlendMode::Additive; }

  // Shared materials by name, alive while anything holds them. A file
  // content/materials/<name>.json (fields as above plus "floats" and "colors") seeds a new one;
  // otherwise `seed` does (or a white default).
  static std::shared_ptr<Material> shared(const std::string& name, const Material* seed = nullptr);
  // Reads a material file's JSON text; false with `err` on a bad field.
  bool parse(const std::string& jsonText, std::string& err);

 private:
  std::map<std::string, float> floats_;
  std::map<std::string, Color> colors_;
};

}  // namespace sk
