// The panels of the two seed drivers.
#include "nimbar/drivers/SeedDriverKeyframe.h"
#include "nimbar/drivers/SeedDriverRange.h"

#include <imgui.h>

// Draws both seed drivers' panels by passing each one's labels to the shared seed rows. The
// object's address is pushed as the ImGui ID, so equal labels in two open panels stay separate
// widgets.
void SeedDriverKeyframe::DrawEditor() {
    ImGui::PushID(this);
    seed.DrawEditor("Seed (Base) ", "Seed Remap ");
    ImGui::Separator();
    ImGui::TextUnformatted("Keys (Offset)");
    DrawKeyFrameRows();
    ImGui::PopID();
}

void SeedDriverRange::DrawEditor() {
    ImGui::PushID(this);
    seed.DrawEditor("Seed: ", "True in range ");
    ImGui::PopID();
}
