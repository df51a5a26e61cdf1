#include "core/LaneGeometry.h"

#include "core/Links.h"

namespace sk {

LaneGeometry LaneGeometry::of(const RunQueries* run) { return run ? run->lanes() : LaneGeometry{}; }

}  // namespace sk
