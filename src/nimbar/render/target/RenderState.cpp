#include "nimbar/render/target/RenderState.h"

namespace {

RenderTargetQueries installed;

// What drawing sees before any render buffer exists: nothing created, a
// default camera.
RenderTarget EmptyTarget() {
    static Framebuffer framebuffer;
    static RenderCamera camera;
    return {&framebuffer, &camera, {1.0f, 1.0f}};
}

} // namespace

void RenderState::Install(const RenderTargetQueries& queries) { installed = queries; }

RenderTarget RenderState::GetTarget() { return installed.current ? installed.current() : EmptyTarget(); }

FramebufferSize RenderState::GetScreenSize() {
    return installed.screenSize ? installed.screenSize() : FramebufferSize{0, 0};
}
