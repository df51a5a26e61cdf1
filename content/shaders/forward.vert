// Forward pass for meshes, sprites, text and particles. The renderer prepends the version
// line and the variant's #defines (see forward.frag); a variant passes on only what its
// fragment shader reads, since every varying costs a software rasteriser per pixel.
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 a_emission;

uniform mat4 u_viewProj;
uniform mat4 u_model;
uniform mat3 u_normalMat;
uniform vec4 u_texST;

#if !defined(UNLIT) || FOG_MODE > 0
#define NEEDS_WORLD 1
out vec3 v_world;
#endif
#ifndef UNLIT
out vec3 v_normal;
#endif
#if defined(TEXTURED) || defined(SDF)
out vec2 v_uv;
#endif
#ifdef FILL
out vec2 v_rawUv;
#endif
out vec4 v_color;
#ifdef VERTEX_EMISSION
out vec3 v_emission;
#endif

void main() {
  vec4 world = u_model * vec4(a_pos, 1.0);
#ifdef NEEDS_WORLD
  v_world = world.xyz;
#endif
#ifndef UNLIT
  v_normal = u_normalMat * a_normal;
#endif
#if defined(TEXTURED) || defined(SDF)
  v_uv = a_uv * u_texST.xy + u_texST.zw;
#endif
#ifdef FILL
  v_rawUv = a_uv;
#endif
  v_color = a_color;
#ifdef VERTEX_EMISSION
  v_emission = a_emission.rgb;
#endif
  gl_Position = u_viewProj * world;
}
