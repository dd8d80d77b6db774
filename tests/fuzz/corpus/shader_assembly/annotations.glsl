SHADER_HEADER
uniform float fSpeed; // ATTR=Speed, MIN=0, MAX=10, 0.5
uniform int iCount; // CONST, ATTR=Count, 3
uniform vec3 c; // COLORS, ATTR=Tint, EXTERN, 1, 0.5, 0, 2
uniform vec4 r; // VIEWPORTOUT, TEXTUREUV3
uniform vec2 l; // TEXTURELOD-1
uniform mat4 m; // CAMMVPINV, ATTR=M
uniform sampler2D t; // TEXTURE31
uniform float x[8]; // VAR=Palette.sky.g, 1, 2
void main(){}
