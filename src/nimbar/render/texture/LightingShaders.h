#pragma once
// The four programs of image-based lighting, with embedded sources (the
// split-sum approximation of physically based shading):
//   shHDR2CubeMapShader       equirectangular picture -> cube-map face
//   shIrradianceSamplerShader cube map -> diffuse irradiance
//   shSpecularSamplerShader   cube map -> GGX-prefiltered radiance for "roughness"
//   shBRDFIntegrationShader   (NdotV, roughness) -> the two BRDF scale terms
//
//   shIrradianceSamplerShader program;
//   program.Init();    // sources where a stage has none, compile, uniform look-ups
//   program.Begin();  program.SetCapture(projection, view);  ... DrawUnitCube() ...
//   program.End();  program.Release();
//
// The cube-map programs read the environment from texture unit 0.
#include "nimbar/render/shader/StoredUniform.h"
#include "nimbar/render/shader/shShader.h"

#include <glm/mat4x4.hpp>

// A program that renders cube faces through the capture cameras.
class shCaptureShader : public shShader {
public:
    void SetCapture(const glm::mat4& projection, const glm::mat4& view);

protected:
    void InitStages(const char* fragmentText, const char* fragmentName);
    void OnCompiled() override;

    StoredUniform<glm::mat4> projection{"projection", glm::mat4(1.0f)};
    StoredUniform<glm::mat4> view{"view", glm::mat4(1.0f)};
    StoredUniform<int> environmentUnit; // named by the subclass; unit 0
    explicit shCaptureShader(const char* samplerName) : environmentUnit{samplerName, 0} {}
};

class shHDR2CubeMapShader : public shCaptureShader {
public:
    shHDR2CubeMapShader() : shCaptureShader("equirectangularMap") {}
    void Init() override;
};

class shIrradianceSamplerShader : public shCaptureShader {
public:
    shIrradianceSamplerShader() : shCaptureShader("environmentMap") {}
    void Init() override;
};

class shSpecularSamplerShader : public shCaptureShader {
public:
    shSpecularSamplerShader() : shCaptureShader("environmentMap") {}
    void Init() override;
    void SetRoughness(float value);

protected:
    void OnCompiled() override;

private:
    StoredUniform<float> roughness{"roughness", 0.0f};
};

class shBRDFIntegrationShader : public shShader {
public:
    void Init() override;
};
