SHADER_HEADER
// The colour of the first light of the scene's light block (binding 4), for
// the tests of effects that bind a block of their own.
struct Light {
    mat4 _mMatrix;
    mat4 _mMatrixSave;
    mat4 _mName;
    vec3 _vPos;
    float range;
    vec3 _vRot;
    float intensity;
    vec3 color;
    float innerConeCos;
    float outerConeCos;
    int type;
    bool bEnabled;
    bool bDirty;
    bool bGenerateShadows;
    float width;
    float height;
};
layout(std140, binding = 4) uniform LightBlock {
    Light u_Lights[24];
};
out vec4 FragColor;
void main() {
    FragColor = vec4(u_Lights[0].bEnabled ? u_Lights[0].color : vec3(0.0), 1.0);
}
