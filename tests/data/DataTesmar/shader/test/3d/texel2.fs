SHADER_HEADER
// The texel of unit 2 under the coordinate, unfiltered.
in vec2 vUv;
uniform sampler2D tUnit2; //TEXTURE2
out vec4 FragColor;
void main() { FragColor = texelFetch(tUnit2, ivec2(vUv * vec2(textureSize(tUnit2, 0))), 0); }
