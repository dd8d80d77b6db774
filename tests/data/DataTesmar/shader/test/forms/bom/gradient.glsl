// An include file saved with a byte-order mark.
vec4 Gradient(vec2 uv) { return vec4(uv, fract(iTime), 1.0); }
