// Blinn-Phong with one ambient term, distance fog and an optional sky reflection. Each variant
// is built for the lights its draw receives: NUM_DIR directional lights and NUM_LOCAL point or
// spot lights, the first NUM_SPOT of them spots (fixed counts, so the loops unroll and a pixel
// pays only for those), SPECULAR
// only for shiny materials, FOG_MODE 0 off, 1 linear, 2 exp, 3 exp2. The renderer also says
// where the work is done: VERTEX_SHADED (all but the texture and the point and spot lights
// per vertex, see forward.vert; ADD_TERM when something is added to the texel), or per pixel
// with PIXEL_LIT (lit) and
// NEEDS_WORLD (the pixel's world position is read). The other #defines: TEXTURED, UNLIT, SDF,
// FILL, CUTOFF, REFLECT, DOUBLE_SIDED, ADDITIVE, VERTEX_EMISSION.
// Kept short: it runs per pixel on software rasterisers too.
#if defined(TEXTURED) || defined(SDF)
in vec2 v_uv;
#endif
#ifdef FILL
in vec2 v_rawUv;
#endif
uniform float u_height;  // fill: v above it is cut
uniform float u_cutoff;
uniform sampler2D u_tex;

#ifdef VERTEX_SHADED
in vec4 v_mul;
#ifdef ADD_TERM
in vec3 v_add;
#endif
#if NUM_LOCAL > 0
in vec3 v_world;
in vec3 v_normal;
in vec3 v_local;
#endif
#else
#ifdef NEEDS_WORLD
in vec3 v_world;
#endif
#ifdef PIXEL_LIT
in vec3 v_normal;
#endif
in vec4 v_color;
#ifdef VERTEX_EMISSION
in vec3 v_emission;
#endif

uniform vec4 u_color;
uniform vec3 u_emission;
uniform vec3 u_reflect;

uniform vec3 u_camPos;
uniform vec3 u_ambient;
uniform vec3 u_fogColor;
uniform vec4 u_fog;  // kind (read per vertex), density, start, end
uniform vec3 u_skyTop;
uniform vec3 u_skyHorizon;

#if NUM_DIR > 0
uniform vec3 u_dirTo[NUM_DIR];     // towards the light
uniform vec3 u_dirColor[NUM_DIR];  // colour x intensity
#endif
#endif
uniform float u_shininess;
#if NUM_LOCAL > 0
uniform vec4 u_localPos[NUM_LOCAL];    // xyz position, w 1 / range
uniform vec4 u_localColor[NUM_LOCAL];  // colour x intensity, w 1 / the cone's soft edge
uniform vec4 u_localDir[NUM_LOCAL];    // spot axis, w cosine of the half cone (-2 for a point light)
#endif

out vec4 o_color;

#if NUM_LOCAL > 0
// One point or spot light at a pixel; pixels out of its reach get nothing from it. llvmpipe
// still does a slot's work for every pixel, in reach or not (it runs the branch under a mask),
// so a draw costs what its variant's light count says, dark slots included.
void addLocal(int i, bool spot, vec3 n, vec3 world, inout vec3 diffuse
#ifdef SPECULAR
              , vec3 v, float power, inout vec3 specular
#endif
) {
  vec3 lv = u_localPos[i].xyz - world;
  float d2 = dot(lv, lv);
  float w = u_localPos[i].w;
  if (d2 * w * w < 1.0) {
    float inv = inversesqrt(max(d2, 1e-8));
    vec3 l = lv * inv;
    float f = 1.0 - d2 * inv * w;  // 1 - distance / range
    float att = f * (0.5 + 0.5 * f);
    if (spot) {
      // The cone's edge softens over its outer quarter.
      float t = clamp((dot(-l, u_localDir[i].xyz) - u_localDir[i].w) * u_localColor[i].w, 0.0, 1.0);
      att *= t * t * (3.0 - 2.0 * t);
    }
    // Lamps and headlights reach the road at grazing angles: wrapped lighting lets their
    // pools show, as a player expects from a headlight at night.
    float ndl = max(dot(n, l) * 0.625 + 0.375, 0.0);
    diffuse += u_localColor[i].rgb * (ndl * att);
#ifdef SPECULAR
    if (ndl > 0.0) specular += u_localColor[i].rgb * pow(max(dot(n, normalize(l + v)), 0.0), power) * u_shininess * att;
#endif
  }
}

// The point and spot lights at a pixel: the spots first, then the points.
vec3 localLight(vec3 n, vec3 world
#ifdef SPECULAR
                , vec3 v, float power, inout vec3 specular
#endif
) {
  vec3 diffuse = vec3(0.0);
#ifdef SPECULAR
#define LOCAL_ARGS n, world, diffuse, v, power, specular
#else
#define LOCAL_ARGS n, world, diffuse
#endif
  for (int i = 0; i < NUM_SPOT; ++i) addLocal(i, true, LOCAL_ARGS);
  for (int i = NUM_SPOT; i < NUM_LOCAL; ++i) addLocal(i, false, LOCAL_ARGS);
  return diffuse;
}
#endif

void main() {
#ifdef FILL
  if (v_rawUv.y > u_height) discard;
#endif
#ifdef VERTEX_SHADED
#ifdef TEXTURED
  vec4 tex = texture(u_tex, v_uv);
  vec4 c = v_mul * tex;
#else
  vec4 c = v_mul;
#endif
#ifdef CUTOFF
  if (c.a < u_cutoff) discard;
#endif
#if NUM_LOCAL > 0
  vec3 lit = v_local * localLight(normalize(v_normal), v_world);
#ifdef TEXTURED
  lit *= tex.rgb;
#endif
  c.rgb += lit;
#endif
#ifdef ADD_TERM
  c.rgb += v_add;
#endif
  o_color = c;
#else
  vec4 base = u_color * v_color;
#ifdef SDF
  float d = texture(u_tex, v_uv).r;
  float w = max(fwidth(d), 0.001) * 0.75;
  base.a *= smoothstep(0.5 - w, 0.5 + w, d);
  if (base.a < 0.004) discard;
#elif defined(TEXTURED)
  base *= texture(u_tex, v_uv);
#endif
#ifdef CUTOFF
  if (base.a < u_cutoff) discard;
#endif
  vec3 emission = u_emission;
#ifdef VERTEX_EMISSION
  emission += v_emission;
#endif
  vec3 rgb;
#ifndef PIXEL_LIT
  rgb = base.rgb + emission;
#else
  vec3 n = normalize(v_normal);
#ifdef DOUBLE_SIDED
  if (!gl_FrontFacing) n = -n;
#endif
  vec3 diffuse = u_ambient;
#if defined(SPECULAR) || defined(REFLECT)
  vec3 v = normalize(u_camPos - v_world);
#endif
#ifdef SPECULAR
  vec3 specular = vec3(0.0);
  float power = 8.0 + 120.0 * u_shininess;
#endif
#if NUM_DIR > 0
  for (int i = 0; i < NUM_DIR; ++i) {
    vec3 l = u_dirTo[i];
    float ndl = max(dot(n, l), 0.0);
    diffuse += u_dirColor[i] * ndl;
#ifdef SPECULAR
    if (ndl > 0.0) specular += u_dirColor[i] * pow(max(dot(n, normalize(l + v)), 0.0), power) * u_shininess;
#endif
  }
#endif
#if NUM_LOCAL > 0
  diffuse += localLight(n, v_world
#ifdef SPECULAR
                        , v, power, specular
#endif
  );
#endif
  rgb = base.rgb * diffuse + emission;
#ifdef SPECULAR
  rgb += specular;
#endif
#ifdef REFLECT
  vec3 r = reflect(-v, n);
  float fres = 0.35 + 0.65 * pow(1.0 - max(dot(n, v), 0.0), 3.0);
  rgb += u_reflect * mix(u_skyHorizon, u_skyTop, clamp(r.y, 0.0, 1.0)) * fres * 4.0;
#endif
#endif
#if FOG_MODE > 0
  float dist = length(u_camPos - v_world);
#endif
#if FOG_MODE == 1
  float fog = clamp((dist - u_fog.z) / max(u_fog.w - u_fog.z, 0.001), 0.0, 1.0);
#elif FOG_MODE == 2
  float fog = 1.0 - exp(-u_fog.y * dist);
#elif FOG_MODE == 3
  float k = u_fog.y * dist;
  float fog = 1.0 - exp(-k * k);
#else
  float fog = 0.0;
#endif
#ifdef ADDITIVE
  rgb *= base.a * (1.0 - fog);
#else
  rgb = mix(rgb, u_fogColor, fog);
#endif
  o_color = vec4(rgb, base.a);
#endif
}
