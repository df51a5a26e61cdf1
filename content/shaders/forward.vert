// Forward pass for meshes, sprites, text and particles. The renderer prepends the version
// line and the variant's #defines (see forward.frag); a variant passes on only what its
// fragment shader reads, since every varying costs a software rasteriser per pixel.
//
// VERTEX_SHADED: everything but the texture and the point and spot lights is worked out here:
// colour, directional light (exact on flat faces; round shapes are fine enough that per pixel
// shows no difference), emission and fog, folded into a multiply (v_mul) and an add (v_add)
// of the texel; point and spot lights are added per pixel, scaled by v_local. The renderer
// picks it only where that gives the same picture: a matte, one-sided surface whose triangles
// are small enough for fog to be interpolated.
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 a_emission;

uniform mat4 u_viewProj;
uniform mat4 u_model;
uniform mat3 u_normalMat;
uniform vec4 u_texST;

#if defined(TEXTURED) || defined(SDF)
out vec2 v_uv;
#endif
#ifdef FILL
out vec2 v_rawUv;
#endif

#ifdef VERTEX_SHADED
uniform vec4 u_color;
uniform vec3 u_emission;
uniform vec3 u_camPos;
uniform vec3 u_ambient;
uniform vec3 u_fogColor;
uniform vec4 u_fog;  // kind, density, start, end
#if NUM_DIR > 0
uniform vec3 u_dirTo[NUM_DIR];
uniform vec3 u_dirColor[NUM_DIR];
#endif
out vec4 v_mul;
#ifdef ADD_TERM
out vec3 v_add;
#endif
#if NUM_LOCAL > 0
out vec3 v_world;
out vec3 v_normal;
out vec3 v_local;
#endif
#else
#ifdef NEEDS_WORLD
out vec3 v_world;
#endif
#ifdef PIXEL_LIT
out vec3 v_normal;
#endif
out vec4 v_color;
#ifdef VERTEX_EMISSION
out vec3 v_emission;
#endif
#endif

void main() {
  vec4 world = u_model * vec4(a_pos, 1.0);
#if defined(TEXTURED) || defined(SDF)
  v_uv = a_uv * u_texST.xy + u_texST.zw;
#endif
#ifdef FILL
  v_rawUv = a_uv;
#endif
#ifdef VERTEX_SHADED
  vec4 c = u_color * a_color;
#if NUM_LOCAL > 0
  v_world = world.xyz;
  v_normal = u_normalMat * a_normal;
  v_local = c.rgb;
#endif
#ifndef UNLIT
  vec3 n = normalize(u_normalMat * a_normal);
  vec3 diffuse = u_ambient;
#if NUM_DIR > 0
  for (int i = 0; i < NUM_DIR; ++i) diffuse += u_dirColor[i] * max(dot(n, u_dirTo[i]), 0.0);
#endif
  c.rgb *= diffuse;
#endif
  vec3 add = u_emission + a_emission.rgb;  // a static batch's glowing pieces carry theirs
  // One variant serves every kind of fog: it is read from u_fog.x (0 off, 1 linear, 2 exp,
  // 3 exp2), which per vertex costs next to nothing.
  float dist = length(u_camPos - world.xyz);
  float fog = 0.0;
  if (u_fog.x > 2.5) {
    float k = u_fog.y * dist;
    fog = 1.0 - exp(-k * k);
  } else if (u_fog.x > 1.5) {
    fog = 1.0 - exp(-u_fog.y * dist);
  } else if (u_fog.x > 0.5) {
    fog = clamp((dist - u_fog.z) / max(u_fog.w - u_fog.z, 0.001), 0.0, 1.0);
  }
  c.rgb *= 1.0 - fog;
  add = add * (1.0 - fog) + u_fogColor * fog;
#if NUM_LOCAL > 0
  v_local *= 1.0 - fog;
#endif
  v_mul = c;
#ifdef ADD_TERM
  v_add = add;
#endif
#else
#ifdef NEEDS_WORLD
  v_world = world.xyz;
#endif
#ifdef PIXEL_LIT
  v_normal = u_normalMat * a_normal;
#endif
  v_color = a_color;
#ifdef VERTEX_EMISSION
  v_emission = a_emission.rgb;
#endif
#endif
  gl_Position = u_viewProj * world;
}
