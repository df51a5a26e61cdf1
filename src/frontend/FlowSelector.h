// The showroom's Halloween dress: with the remote property "HalloweenEnabled" at 1 each dressed
// renderer takes the second picture of its pair (the first otherwise), and the two punk display
// pieces take their Halloween shape.
#pragma once
#include <string>
#include <vector>

#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class MeshRenderer;

class FlowSelector : public Component {
  SK_COMPONENT(FlowSelector)
 public:
  std::vector<Handle<MeshRenderer>> materials;  // 4
  std::vector<std::string> textures;            // 8: normal, Halloween for each
  std::vector<Handle<MeshRenderer>> punkRenderer;  // 2
  std::vector<std::string> punkMesh;               // 2: normal, Halloween (a shape or a model file)

  static void describe(Fields<FlowSelector>& f);
  void start() override;
  // Dresses the showroom; h is 1 for Halloween, 0 otherwise.
  void dress(int h);
};

}  // namespace sk
