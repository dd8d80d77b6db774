vec4 Colour() { return vec4(1.0); }
