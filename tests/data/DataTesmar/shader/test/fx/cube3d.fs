SHADER_HEADER
in vec2 TexCoords;
out vec4 FragColor;
uniform samplerCube tSky; //TEXTURE2
uniform sampler3D tNoise; //TEXTURE5
void main() {
    FragColor = TexCoords.x < 0.5 ? texture(tSky, vec3(1.0, 0.0, 0.0)) : texture(tNoise, vec3(0.5 / 32.0));
}
