/*
 * Keeps the embedded stage texts from construction and hands them over only in Init, before the
 * base class initialises, so a text set in between takes precedence.
 */
#include "nimbar/render/builtin/shBuiltin2D.h"

shBuiltin2D::shBuiltin2D(const char* fragmentText_, const char* fragmentName_, const char* vertexText_,
                         const char* vertexName_)
    : fragmentText(fragmentText_), fragmentName(fragmentName_), vertexText(vertexText_), vertexName(vertexName_) {}

void shBuiltin2D::Init() {
    if (vertexText && !GetStage(SHADER_ID_Vertex).source) SetStageSource(SHADER_ID_Vertex, vertexText, vertexName);
    if (!GetStage(SHADER_ID_Fragment).source) SetStageSource(SHADER_ID_Fragment, fragmentText, fragmentName);
    shShader2D::Init();
}
