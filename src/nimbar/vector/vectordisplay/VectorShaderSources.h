#pragma once
// The GLSL of the vector display's five programs, one entry per stage source.
// "SHADER_RAW" in a source stands for the version line; the display puts it
// in when it compiles (VectorDisplay::CompileStage).
//
//   const char* text = vectorShaderSources[VectorSource_LineGeometry];
//
// The table is writable so that a test can swap a broken stage in and back.
enum VectorShaderSourceId : int {
    VectorSource_NocolorVertex = 0,
    VectorSource_BlitFragment,
    VectorSource_BlurFragment,
    VectorSource_TriangleVertex,
    VectorSource_TriangleGeometry,
    VectorSource_TriangleFragment,
    VectorSource_LineVertex,   // draws the widened quads of lines and dots
    VectorSource_LineGeometry, // compute: widens strip pieces into quads
    VectorSource_LineFragment,
    VectorSource_DotGeometry,  // compute: widens dots into quads
    VectorSource_DotFragment,  // the line fragment source
    VectorSource_Count
};

extern const char* vectorShaderSources[VectorSource_Count];
