#pragma once
// The depth cube-map array every physically based program renders its
// shadows into: 24 cubes of 512 x 512 GL_DEPTH_COMPONENT32F texels, cube i
// at layers 6 i .. 6 i + 5 (one layer per face, in GL's face order).
//
//   std::shared_ptr<ShadowCubeArray> array = ShadowCubeArray::Acquire(); // made on the first call
//   glBindTextureUnit(20, array->GetName());
//   array.reset();                                                       // the last holder frees it
//
// One array for the process while any program holds it: its 151 MB are
// allocated once, not once per program. Main thread only, with a context.
#include <glad/gl.h>

#include <memory>

class ShadowCubeArray {
public:
    static constexpr int kCubes = 24;
    static constexpr int kSize = 512;
    static constexpr int kFacesPerCube = 6;

    // The array in use, or a new one (logged with its size) when no holder is left.
    static std::shared_ptr<ShadowCubeArray> Acquire();
    // Whether an array exists now (tests).
    static bool Exists();

    ShadowCubeArray();
    ~ShadowCubeArray();
    ShadowCubeArray(const ShadowCubeArray&) = delete;
    ShadowCubeArray& operator=(const ShadowCubeArray&) = delete;

    GLuint GetName() const { return name; }
    static int FirstLayer(int cube) { return cube * kFacesPerCube; }

private:
    GLuint name = 0;
};
