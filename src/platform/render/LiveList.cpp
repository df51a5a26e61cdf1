/*
 * Builds a local-to-world matrix by recursing up the parents, the root's matrix leftmost.
 */
#include "platform/render/LiveList.h"

#include "platform/Object.h"

namespace sk {

Mat4 worldMatrix(const Transform& t) {
  Mat4 local = Mat4::trs(t.localPosition(), t.localRotation(), t.localScale());
  return t.parent() ? worldMatrix(*t.parent()) * local : local;
}

}  // namespace sk
