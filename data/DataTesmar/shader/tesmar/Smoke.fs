SHADER_HEADER
// The smoke of the "Smoke" buffer (its fluid, fed by the fluid display's
// source) over the picture, added: the dye's colour is the light it gives.
// "Amount" scales it; the item's fade dims it.
in vec2 TexCoords;
out vec4 FragColor;

uniform float fFade;      //FADE
uniform float fAmount;    //ATTR=Amount,MIN=0,MAX=2,1
uniform sampler2D tSmoke; //TEXTURE0

void main() {
    vec3 smoke = max(texture(tSmoke, TexCoords).rgb, vec3(0.0));
    // Thick smoke saturates softly instead of clipping to white.
    smoke = smoke / (1.0 + 0.5 * smoke);
    FragColor = vec4(smoke * fAmount * fFade, 1.0);
}
