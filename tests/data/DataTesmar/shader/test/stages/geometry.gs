SHADER_HEADER
layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;
in vec2 TexCoords[];
out vec2 uv;
void main() {
    for (int i = 0; i < 3; ++i) {
        uv = TexCoords[i];
        gl_Position = gl_in[i].gl_Position;
        EmitVertex();
    }
    EndPrimitive();
}
