// Forward pass for meshes, sprites, text and particles. The renderer prepends the version
// line and the variant's #defines (TEXTURED, UNLIT, SDF, FILL, CUTOFF, REFLECT, DOUBLE_SIDED).
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 a_emission;

uniform mat4 u_viewProj;
uniform mat4 u_model;
uniform mat3 u_normalMat;
uniform vec4 u_texST;

out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec2 v_rawUv;
out vec4 v_color;
out vec3 v_emission;

void main() {
  vec4 world = u_model * vec4(a_pos, 1.0);
  v_world = world.xyz;
  v_normal = u_normalMat * a_normal;
  v_rawUv = a_uv;
  v_uv = a_uv * u_texST.xy + u_texST.zw;
  v_color = a_color;
  v_emission = a_emission.rgb;
  gl_Position = u_viewProj * world;
}
