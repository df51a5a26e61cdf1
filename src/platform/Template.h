// A reference to a template (a designer-made object tree in content/templates) by name.
#pragma once
#include <string>

namespace sk {

class GameObject;

struct TemplateRef {
  std::string name;
  TemplateRef() = default;
  TemplateRef(std::string n) : name(std::move(n)) {}
  TemplateRef(const char* n) : name(n) {}
  bool empty() const { return name.empty(); }
  explicit operator bool() const { return !name.empty(); }
  bool operator==(const TemplateRef&) const = default;
  // The template's dormant copy, to read designer values without placing it; null when the
  // template is missing or broken.
  GameObject* prototype() const;
};

}  // namespace sk
