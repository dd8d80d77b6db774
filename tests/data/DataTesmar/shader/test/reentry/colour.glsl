vec4 Colour() { return vec4(0.25, 0.5, 0.75, 1.0); }
