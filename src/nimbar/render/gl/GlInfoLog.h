#pragma once
// The info log GL keeps for a shader object or a program: what its last
// compile or link said.
//
//   if (!compiled) Log::Get().Print("%s", ReadInfoLog(object).c_str());
#include <glad/gl.h>

#include <string>

// Empty when GL wrote nothing.
std::string ReadInfoLog(GLuint object);
