// Billboard pass: sprites and text are fixed in their objects and made once per frame;
// particles and flares face each camera, so their quads are built per camera into streams.
#include "platform/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Font.h"
#include "platform/render/LensFlare.h"
#include "platform/render/LiveList.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/render/gl/GlRendererImpl.h"

namespace sk {

using namespace glr;

// Filters the live sprites, texts, particle systems and flares down to those of this engine that
// are active and would show something. Sprites and texts become finished draw items in out.screen,
// since their quads do not depend on a camera. Particle systems and flares are only listed here;
// drawBlended later has buildFacing turn them into quads for each camera, using the camera axes
// that drawCamera has set by then. In drawBlended both kinds join the blended meshes in one sorted
// list.
void GlRenderer::Impl::collectScreen(Engine& e, FrameItems& out) {
  std::vector<SpriteRenderer*> sprites;
  std::vector<TextMesh*> texts;
  for (SpriteRenderer* s : SpriteRenderer::all())
    if (&s->engine() == &e && s->isActiveAndEnabled() && s->color.a > 0.001f) sprites.push_back(s);
  for (TextMesh* t : TextMesh::all())
    if (&t->engine() == &e && t->isActiveAndEnabled() && !t->text.empty() && t->color.a > 0.001f) texts.push_back(t);
  for (ParticleSystem* p : ParticleSystem::all())
    if (&p->engine() == &e && p->isActiveAndEnabled() && p->particleCount() > 0) out.particles.push_back(p);
  for (LensFlare* f : LensFlare::all())
    if (&f->engine() == &e && f->isActiveAndEnabled() && f->brightness > 0.001f) out.flares.push_back(f);

  for (SpriteRenderer* s : sprites) {
    const Texture& tex = texture(s->texture);
    auto quad = Mesh::shape("quad", {s->size.x, s->size.y, 0});
    DrawItem it;
    // The item holds a bare pointer while quad ends with this turn of the loop, so the mesh must
    // be owned elsewhere until the draws are done.
    it.mesh = quad.get();
    // The pivot shift is applied in the sprite's own space, before the object's transform, so it
    // turns and scales with the object. A pivot of 0.5 shifts nothing; pivot.x 0 with size.x 2
    // shifts by +1.
    it.world = worldMatrix(s->transform()) *
               Mat4::translation({(0.5f - s->pivot.x) * s->size.x, (0.5f - s->pivot.y) * s->size.y, 0});
    it.bounds = transformBounds(quad->bounds(), it.world);
    it.texture = tex.id;
    it.layer = s->gameObject().layer;
    it.blended = true;
    it.additive = s->additive;
    Material plain;
    plain.unlit = s->unlit;
    it.variant = variantOf(plain, !s->texture.empty(), s->additive);
    it.noCull = true;
    it.order = s->sortingOrder;
    it.color = s->color;
    it.mirrored = false;
    out.screen.push_back(it);
  }
  for (TextMesh* t : texts) {
    const Mesh* m = t->layoutMesh();
    Font* f = t->fontObject();
    if (!m || !f || m->indices.empty()) continue;
    DrawItem it;
    it.mesh = m;
    it.world = worldMatrix(t->transform());
    it.bounds = transformBounds(m->bounds(), it.world);
    it.texture = fontTexture(*f);
    it.layer = t->gameObject().layer;
    it.blended = true;
    // Without kUnlit, prepare would choose lights for the text; kSdf also keeps it off the
    // per-vertex shading path there.
    it.variant = kUnlit | kSdf;
    it.noCull = true;
    it.order = t->sortingOrder;
    it.color = t->color;
    out.screen.push_back(it);
  }
}

namespace {
// Appends one quad around c. right and up are half extents, so the quad measures twice their
// length.
void addQuad(Stream& s, Vec3 c, Vec3 right, Vec3 up, Color col) {
  uint32_t b = uint32_t(s.v.size());
  Vec3 n{0, 0, -1};
  Vec3 p[4] = {c - right - up, c + right - up, c + right + up, c - right + up};
  float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i)
    s.v.push_back({{p[i].x, p[i].y, p[i].z}, {n.x, n.y, n.z}, {uv[i][0], uv[i][1]}, {col.r, col.g, col.b, col.a}, {0, 0, 0}});
  // Indices count from the vertices already in the stream: the second quad starts at b = 4 and
  // adds 4, 5, 6, 4, 6, 7.
  s.idx.insert(s.idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
}
}  // namespace

// facing[i] and streams[i] belong together: drawBlended finds an item's stream by its index.
void GlRenderer::Impl::buildFacing(Camera& cam, FrameItems& items, std::vector<DrawItem>& facing, std::vector<Stream>& streams) {
  streams.reserve(items.particles.size() + items.flares.size());
  for (ParticleSystem* ps : items.particles) {
    // Skipping comes before either vector grows, which keeps the two the same length.
    if (!cam.sees(ps->gameObject().layer)) continue;
    Stream& s = streams.emplace_back();
    Mat4 toWorld = ps->worldSpace ? Mat4{} : worldMatrix(ps->transform());
    Bounds bnd;
    for (const Particle& p : ps->particles()) {
      Vec3 pos = toWorld.transformPoint(p.position);
      float size = ps->sizeAt(p) * 0.5f;
      Vec3 right = camRight * size, up = camUp * size;
      if (ps->stretch > 0) {
        Vec3 vel = toWorld.transformDirection(p.velocity);
        Vec3 view = camOrtho ? camForward : (pos - camPos).normalized();
        Vec3 side = cross(view, vel).normalized();
        // A normalised side has squared length 1, so this only tells a usable direction from none,
        // as when the particle stands still or flies along the view. Then the camera-facing square
        // stays.
        if (side.sqrLength() > 0.5f) {
          right = side * size;
          // Half the length grows with speed: size 0.1, speed 4 and stretch 0.5 give 0.1 + 4 * 0.5
          // * 0.5 = 1.1, a streak 2.2 long and 0.2 wide.
          up = vel.normalized() * (size + vel.length() * ps->stretch * 0.5f);
        }
      }
      addQuad(s, pos, right, up, ps->colorAt(p));
      bnd.encapsulate(pos);
    }
    DrawItem it;
    it.world = Mat4{};
    it.bounds = bnd;
    // bnd holds only particle centres, so the culling box gets one unit more on each side: centres
    // from x 2 to 5 give 1 to 6.
    it.bounds.encapsulate(bnd.max + Vec3{1, 1, 1});
    it.bounds.encapsulate(bnd.min - Vec3{1, 1, 1});
    it.texture = ps->texture.empty() ? glow.id : texture(ps->texture).id;
    it.layer = ps->gameObject().layer;
    it.blended = true;
    it.additive = ps->additive;
    it.variant = kUnlit | kTextured | (ps->additive ? uint32_t(kAdditive) : 0u);
    it.noCull = true;
    it.sortDepth = 0;
    facing.push_back(it);
  }
  for (LensFlare* f : items.flares) {
    if (!cam.sees(f->gameObject().layer)) continue;
    Stream& s = streams.emplace_back();
    Vec3 pos = f->transform().position();
    // Pulled a little towards the camera so the lamp's own mesh does not hide it.
    Vec3 toCam = camOrtho ? -camForward : (camPos - pos).normalized();
    Vec3 c = pos + toCam * (f->size * 0.5f);
    float half = f->size * 0.5f;
    Color col{f->color.r * f->brightness, f->color.g * f->brightness, f->color.b * f->brightness, f->color.a};
    addQuad(s, c, camRight * half, camUp * half, col);
    DrawItem it;
    it.bounds.encapsulate(c - Vec3{half, half, half});
    it.bounds.encapsulate(c + Vec3{half, half, half});
    it.texture = f->texture.empty() ? glow.id : texture(f->texture).id;
    it.layer = f->gameObject().layer;
    it.blended = true;
    it.additive = true;
    it.variant = kUnlit | kTextured | kAdditive;
    it.noCull = true;
    it.queue = 1;  // glows over the blended scene
    facing.push_back(it);
  }
}

}  // namespace sk
