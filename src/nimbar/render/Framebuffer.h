#pragma once
// GL framebuffers. For now only the process-wide framebuffer pool, which the
// entry point empties at exit.
class Framebuffer {
public:
    // Detaches every pool entry from its owner.
    static void ResetFramePool();
    // Deletes the GL objects of every pool entry and empties the pool.
    static void ReleaseFramePool();
};
