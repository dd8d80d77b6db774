#pragma once
// The editing panel of an effect's attributes (Dear ImGui): one field per
// attribute in declaration order, each followed by the attribute's own
// editor widget when it has one (FxAttribute::editorWidget).
//
//   ImGui::Begin("Effect");
//   DrawAttributePanel(effect);                          // every record of its class chain, the root's first
//   DrawAttributePanel(effect, *effect.classInfo);       // or one record's own attributes
//   ImGui::End();
//
// Attributes of a group ("Shaders/Vertex") sit under a collapsing header
// named after it, open at first. Fields by type: a checkbox, a slider over the
// attribute's range or a drag field without one, a text field (file paths
// too), a combo of the enum's names, a button that runs its action, colour
// editors, and a tree of the children for the composite types. An edit
// writes the value into the effect and reports the edited node through
// fxBase::OnAttributeEdited. IDs: PushID(&effect), then the attribute's full
// name, then the label (fxBase::GetAttributeLabel). Like the other panels, no
// frame of the main loop draws it.
class fxBase;
class FxAttribute;
class FxClassInfo;

void DrawAttributePanel(fxBase& effect);
void DrawAttributePanel(fxBase& effect, const FxClassInfo& record);
// One attribute's field and widget (and its children, for composite types).
void DrawAttribute(fxBase& effect, FxAttribute& attribute);
