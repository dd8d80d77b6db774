SHADER_HEADER
// The vertex stage of programs that bring only a fragment stage: the shared
// quad's position and texture coordinates in, the texture coordinates (also
// as Bonzomatic's out_texcoord) and the pixel position (as Shadertoy's
// fragCoord) out.
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aTexCoords;
out vec2 TexCoords;
out vec2 fragCoord;
out vec2 out_texcoord;
void main() {
    TexCoords = aTexCoords;
    out_texcoord = aTexCoords;
    fragCoord = aTexCoords * iResolution;
    gl_Position = vec4(aPos, 0.0, 1.0);
}
