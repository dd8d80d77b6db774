#pragma once
// The program's Dear ImGui look: square corners and a dark blue-grey palette
// with blue accents, written into the current context's style.
//
//   ImGui::CreateContext();
//   ApplyEditorTheme();
//
// Table colours keep Dear ImGui's defaults; the docking colours are set only
// when the Dear ImGui build has docking.
void ApplyEditorTheme();
