SHADER_HEADER
// "Tunnel", seconds 16 to 32: the flight down mesh/Tunnel.glb (made by
// tools/make_tunnel.py), a tube of rings round the z axis, built for an eye
// at z 100 of its own looking down -z, where the timeline places it for the
// production's camera to enter. The
// whole tube moves towards the eye with the demo clock, by up to one length
// of its circuit picture (kPeriod) and back, so the flight never ends and
// shows no seam, while the camera flies down the axis too; it turns about
// its axis the more, the deeper it lies. The fog follows the distance in
// front of the eye wherever the camera is.
layout(location = 0) in vec3 position;
layout(location = 2) in vec2 uv;
out vec2 vUv;
out float vDepth; // distance in front of the eye

uniform mat4 MVP;
uniform float fSpeed; //ATTR=Speed,MIN=0,MAX=80,24
uniform float fTwist; //ATTR=Twist,MIN=-2,MAX=2,0.4

const float kEye = 100.0;
const float kPeriod = 20.0; // the picture repeats every 20 units along the tube

void main() {
    vec3 p = position;
    p.z += mod(iTime * fSpeed, kPeriod);
    float turn = fTwist * (kEye - p.z) * 0.01;
    p.xy = mat2(cos(turn), sin(turn), -sin(turn), cos(turn)) * p.xy;
    vUv = uv;
    gl_Position = MVP * vec4(p, 1.0);
    vDepth = gl_Position.w; // the eye looks down its -z: w is the depth in front of it
}
