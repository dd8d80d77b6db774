SHADER_HEADER
// The smoke of a fluid buffer (fed by the fluid display effect's
// source) over the picture, added: the dye's colour is the light it gives.
// The whole buffer covers the part of the screen centred on Centre, of
// Size (fractions of the screen); nothing shows outside it. "Amount" scales
// the smoke; the item's fade dims it.
in vec2 TexCoords;
out vec4 FragColor;

uniform float fFade;      //FADE
uniform float fAmount;    //ATTR=Amount,MIN=0,MAX=2,1
uniform float fCentreX;   //ATTR=CentreX,MIN=0,MAX=1,0.5
uniform float fCentreY;   //ATTR=CentreY,MIN=0,MAX=1,0.5
uniform float fSizeX;     //ATTR=SizeX,MIN=0.05,MAX=1,1
uniform float fSizeY;     //ATTR=SizeY,MIN=0.05,MAX=1,1
uniform sampler2D tSmoke; //TEXTURE0

void main() {
    vec2 uv = (TexCoords - vec2(fCentreX, fCentreY)) / max(vec2(fSizeX, fSizeY), vec2(0.01)) + 0.5;
    float inside = step(0.0, uv.x) * step(uv.x, 1.0) * step(0.0, uv.y) * step(uv.y, 1.0);
    vec3 smoke = max(texture(tSmoke, uv).rgb, vec3(0.0)) * inside;
    // Thick smoke saturates softly instead of clipping to white.
    smoke = smoke / (1.0 + 0.5 * smoke);
    FragColor = vec4(smoke * fAmount * fFade, 1.0);
}
