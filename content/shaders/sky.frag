// The day-night sky: a gradient from the horizon colour to the overhead colour, with a glow
// around the sun (SUN: built only for views the glow can reach).
in vec3 v_dir;
uniform vec3 u_skyTop;
uniform vec3 u_skyHorizon;
#ifdef SUN
uniform vec3 u_sunDir;    // towards the sun
uniform vec3 u_sunColor;
#endif
out vec4 o_color;
void main() {
  vec3 d = normalize(v_dir);
  float up = clamp(d.y, 0.0, 1.0);
  vec3 c = mix(u_skyHorizon, u_skyTop, sqrt(up));
#ifdef SUN
  float s = max(dot(d, u_sunDir), 0.0);
  c += u_sunColor * (pow(s, 400.0) * 2.0 + pow(s, 12.0) * 0.25);
#endif
  o_color = vec4(c, 1.0);
}
