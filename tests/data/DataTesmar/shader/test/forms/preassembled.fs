#version 450 core
in vec2 TexCoords;
out vec4 color;
uniform vec4 uTint;
uniform float fTime;
void main() { color = vec4(TexCoords * uTint.xy, fTime, 1.0); }
