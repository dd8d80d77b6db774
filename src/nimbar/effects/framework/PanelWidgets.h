#pragma once
// The few widget shapes every editing panel (DrawEditor) is made of, so that
// panels agree on how values are bounded and shown.
//
//   void MyDriver::DrawEditor() {
//       ImGui::PushID(this);                        // panels draw into the caller's window
//       DrawRangeEditor();                          // "Min" / "Max" of every wave driver
//       PanelSliderFloat("Period", &_fPeriod, 0.01f, 10.0f);
//       PanelCombo("Easing", &_iEasing, kEasingNames, 4);
//       ImGui::PopID();
//   }
//
// Sliders always clamp what they write, also a value typed after Ctrl+click;
// a loaded value outside the range is shown as it is and stays until edited.
// A combo shows a value outside its names as its number. Each returns true
// when the value was edited in this frame.
bool PanelSliderFloat(const char* label, float* value, float min, float max);
bool PanelSliderInt(const char* label, int* value, int min, int max);
bool PanelCombo(const char* label, int* value, const char* const* names, int count);
