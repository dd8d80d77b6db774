SHADER_HEADER
// Column k of 25 shows texture slot k.
in vec2 TexCoords;
out vec4 FragColor;
uniform sampler2D t0; //TEXTURE0
uniform sampler2D t1; //TEXTURE1
uniform sampler2D t2; //TEXTURE2
uniform sampler2D t3; //TEXTURE3
uniform sampler2D t4; //TEXTURE4
uniform sampler2D t5; //TEXTURE5
uniform sampler2D t6; //TEXTURE6
uniform sampler2D t7; //TEXTURE7
uniform sampler2D t8; //TEXTURE8
uniform sampler2D t9; //TEXTURE9
uniform sampler2D t10; //TEXTURE10
uniform sampler2D t11; //TEXTURE11
uniform sampler2D t12; //TEXTURE12
uniform sampler2D t13; //TEXTURE13
uniform sampler2D t14; //TEXTURE14
uniform sampler2D t15; //TEXTURE15
uniform sampler2D t16; //TEXTURE16
uniform sampler2D t17; //TEXTURE17
uniform sampler2D t18; //TEXTURE18
uniform sampler2D t19; //TEXTURE19
uniform sampler2D t20; //TEXTURE20
uniform sampler2D t21; //TEXTURE21
uniform sampler2D t22; //TEXTURE22
uniform sampler2D t23; //TEXTURE23
uniform sampler2D t24; //TEXTURE24
void main() {
    int k = int(TexCoords.x * 25.0);
    vec4 c = vec4(0.0);
    if (k == 0) c = texture(t0, vec2(0.5));
    if (k == 1) c = texture(t1, vec2(0.5));
    if (k == 2) c = texture(t2, vec2(0.5));
    if (k == 3) c = texture(t3, vec2(0.5));
    if (k == 4) c = texture(t4, vec2(0.5));
    if (k == 5) c = texture(t5, vec2(0.5));
    if (k == 6) c = texture(t6, vec2(0.5));
    if (k == 7) c = texture(t7, vec2(0.5));
    if (k == 8) c = texture(t8, vec2(0.5));
    if (k == 9) c = texture(t9, vec2(0.5));
    if (k == 10) c = texture(t10, vec2(0.5));
    if (k == 11) c = texture(t11, vec2(0.5));
    if (k == 12) c = texture(t12, vec2(0.5));
    if (k == 13) c = texture(t13, vec2(0.5));
    if (k == 14) c = texture(t14, vec2(0.5));
    if (k == 15) c = texture(t15, vec2(0.5));
    if (k == 16) c = texture(t16, vec2(0.5));
    if (k == 17) c = texture(t17, vec2(0.5));
    if (k == 18) c = texture(t18, vec2(0.5));
    if (k == 19) c = texture(t19, vec2(0.5));
    if (k == 20) c = texture(t20, vec2(0.5));
    if (k == 21) c = texture(t21, vec2(0.5));
    if (k == 22) c = texture(t22, vec2(0.5));
    if (k == 23) c = texture(t23, vec2(0.5));
    if (k == 24) c = texture(t24, vec2(0.5));
    FragColor = c;
}
