SHADER_HEADER
in vec2 TexCoords;
uniform vec2 vLod; //TEXTURELOD0
uniform sampler2D tPicture; //TEXTURE0
out vec4 FragColor;
void main() { FragColor = vec4(vLod, texture(tPicture, TexCoords * vLod).b, 1.0); }
