// Blinn-Phong with one ambient term, up to 8 lights (directional, point, spot), distance fog
// and an optional sky reflection. Kept short: it runs per pixel on software rasterisers too.
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec2 v_rawUv;
in vec4 v_color;
in vec3 v_emission;

uniform vec4 u_color;
uniform vec3 u_emission;
uniform float u_shininess;
uniform float u_height;  // fill: v above it is cut
uniform float u_cutoff;
uniform vec3 u_reflect;
uniform sampler2D u_tex;

uniform vec3 u_camPos;
uniform vec3 u_ambient;
uniform vec3 u_fogColor;
uniform vec4 u_fog;  // mode (0 off, 1 linear, 2 exp, 3 exp2), density, start, end
uniform vec3 u_skyTop;
uniform vec3 u_skyHorizon;

#define MAX_LIGHTS 8
uniform int u_numLights;
uniform vec4 u_lightPos[MAX_LIGHTS];    // xyz position (or direction towards the light), w type
uniform vec4 u_lightColor[MAX_LIGHTS];  // rgb colour x intensity, w range
uniform vec4 u_lightDir[MAX_LIGHTS];    // spot axis, w cosine of the half cone

out vec4 o_color;

float fogAmount(float d) {
  if (u_fog.x < 0.5) return 0.0;
  if (u_fog.x < 1.5) return clamp((d - u_fog.z) / max(u_fog.w - u_fog.z, 0.001), 0.0, 1.0);
  float k = u_fog.y * d;
  if (u_fog.x < 2.5) return 1.0 - exp(-k);
  return 1.0 - exp(-k * k);
}

void main() {
#ifdef FILL
  if (v_rawUv.y > u_height) discard;
#endif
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
  vec3 rgb;
#ifdef UNLIT
  rgb = base.rgb + u_emission + v_emission;
#else
  vec3 n = normalize(v_normal);
#ifdef DOUBLE_SIDED
  if (!gl_FrontFacing) n = -n;
#endif
  vec3 toCam = u_camPos - v_world;
  vec3 v = normalize(toCam);
  vec3 diffuse = u_ambient;
  vec3 specular = vec3(0.0);
  float power = 8.0 + 120.0 * u_shininess;
  for (int i = 0; i < MAX_LIGHTS; ++i) {
    if (i >= u_numLights) break;
    vec4 lp = u_lightPos[i];
    vec3 l;
    float att = 1.0;
    float wrap = 0.0;
    if (lp.w < 0.5) {
      l = lp.xyz;
    } else {
      vec3 lv = lp.xyz - v_world;
      float dist = length(lv);
      l = lv / max(dist, 0.0001);
      float f = clamp(1.0 - dist / u_lightColor[i].w, 0.0, 1.0);
      att = f * (0.5 + 0.5 * f);
      // Lamps and headlights reach the road at grazing angles: wrapped lighting lets their
      // pools show, as a player expects from a headlight at night.
      wrap = 0.6;
      if (lp.w > 1.5) {
        float c = dot(-l, u_lightDir[i].xyz);
        float outer = u_lightDir[i].w;
        att *= smoothstep(outer, mix(outer, 1.0, 0.25), c);
      }
    }
    float ndl = max((dot(n, l) + wrap) / (1.0 + wrap), 0.0);
    diffuse += u_lightColor[i].rgb * ndl * att;
    if (u_shininess > 0.0 && ndl > 0.0) {
      vec3 h = normalize(l + v);
      specular += u_lightColor[i].rgb * pow(max(dot(n, h), 0.0), power) * u_shininess * att;
    }
  }
  rgb = base.rgb * diffuse + specular + u_emission + v_emission;
#ifdef REFLECT
  vec3 r = reflect(-v, n);
  float fres = 0.35 + 0.65 * pow(1.0 - max(dot(n, v), 0.0), 3.0);
  rgb += u_reflect * mix(u_skyHorizon, u_skyTop, clamp(r.y, 0.0, 1.0)) * fres * 4.0;
#endif
#endif
  float fog = fogAmount(length(u_camPos - v_world));
#ifdef ADDITIVE
  rgb *= base.a * (1.0 - fog);
#else
  rgb = mix(rgb, u_fogColor, fog);
#endif
  o_color = vec4(rgb, base.a);
}
