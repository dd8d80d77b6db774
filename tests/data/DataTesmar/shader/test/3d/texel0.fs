SHADER_HEADER
// The texel of unit 0 under the coordinate, unfiltered.
in vec2 vUv;
uniform sampler2D tUnit0; //TEXTURE0
out vec4 FragColor;
void main() { FragColor = texelFetch(tUnit0, ivec2(vUv * vec2(textureSize(tUnit0, 0))), 0); }
