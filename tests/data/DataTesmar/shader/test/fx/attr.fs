SHADER_HEADER
uniform float fRed; //ATTR=Red,MIN=0,MAX=1,0.25
uniform vec3 vTint; //ATTR=Tint,MIN=0,MAX=1
out vec4 FragColor;
void main() { FragColor = vec4(fRed, vTint.y, vTint.z, 1.0); }
