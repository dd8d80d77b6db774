#pragma once
// What the timeline asks of a music effect beyond fxBase: whether its music
// opened. After every load the timeline sets the "Volume" attribute of each
// effect of class "fxMusic" (or a subclass) whose music opened to 1.
//
//   class fxMusic : public FxClass<fxMusic, fxBase>, public MusicPlayback {
//       bool IsMusicOpen() const override { return openResult == 0; }
//   };
//
// An effect of that class that does not implement it counts as not open.
class MusicPlayback {
public:
    // True while the decoder and the playback device are open.
    virtual bool IsMusicOpen() const = 0;

protected:
    ~MusicPlayback() = default;
};
