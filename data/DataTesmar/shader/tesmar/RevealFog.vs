SHADER_HEADER
// "Reveal Fog", seconds 80 to 104: the fog volume of mesh/RevealFog.glb (a
// box just inside the corridor of rooms, its faces turned inwards, made by
// tools/make_reveal.py), drawn where it is modelled. Each fragment lies on
// the box's far side; the fragment stage gathers the light along the ray
// from the eye to it.
layout(location = 0) in vec3 position;
uniform mat4 MVP;
out vec3 vWorld;

void main() {
    vWorld = position;
    gl_Position = MVP * vec4(position, 1.0);
}
