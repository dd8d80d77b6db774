SHADER_HEADER
uniform vec4 vUv3; //TEXTUREUV3
uniform vec4 vUv4; //TEXTUREUV4
uniform vec4 vMat4; //TEXTUREMAT4
uniform sampler2D t3; //TEXTURE3
uniform sampler2D t4; //TEXTURE4
out vec4 FragColor;
void main() { FragColor = vec4(vUv4.x, vMat4.w * 0.125, vUv3.x, 1.0) + 1e-6 * (texture(t3, vec2(0.5)) + texture(t4, vec2(0.5))); }
