// The cars: bodies with their mode variants and animation frames, wheels, cockpit detail, the
// low-detail stand-ins and the attachments.

#include <cstdio>
#include <string>

#include "content/models.h"

namespace content {

namespace {

// A low-poly racing body along z (nose at -z), 18 units wide, textured from the model's archive
// and painted in the colour of colourIndex. wing lifts the rear wing and spread widens the side
// pods (the machine modes).
void AddBody(MeshBuilder& mesh, int modelId, int colourIndex, float wing, float spread) {
    const Rgba c = PaletteColour(colourIndex);
    const float r = float(c.r) / 255.0f, g = float(c.g) / 255.0f, b = float(c.b) / 255.0f;
    const int paint = mesh.AddMaterial(Paint(modelId, "SKIN", r, g, b));
    MaterialDesc glassDesc = Paint(modelId, "TRIM", 0.15f, 0.2f, 0.3f, 0.9f);
    glassDesc.power = 20;
    glassDesc.specular = {0.8f, 0.8f, 0.9f};
    const int glass = mesh.AddMaterial(glassDesc);
    const uint32_t colour = Argb(255, c.r, c.g, c.b);
    mesh.Box({0, 4, 2}, {8, 2.2f, 18}, paint, colour);                         // hull
    mesh.Box({0, 3.6f, -19}, {6, 1.6f, 4}, paint, colour, 0.7f);               // nose
    mesh.Box({0, 7.6f, 3}, {5.5f, 1.6f, 7}, glass, Argb(255, 40, 50, 70), 0.7f);  // canopy
    mesh.Box({-9 - spread, 3.8f, 4}, {1.5f, 1.6f, 8}, paint, colour);          // side pods
    mesh.Box({9 + spread, 3.8f, 4}, {1.5f, 1.6f, 8}, paint, colour);
    mesh.Box({0, 8 + wing, 18}, {9, 0.4f, 2}, paint, Argb(255, 30, 30, 30));   // rear wing
    mesh.Box({-6, 6 + wing * 0.5f, 18}, {0.4f, 2 + wing * 0.5f, 1.2f}, paint, Argb(255, 30, 30, 30));
    mesh.Box({6, 6 + wing * 0.5f, 18}, {0.4f, 2 + wing * 0.5f, 1.2f}, paint, Argb(255, 30, 30, 30));
}

void AddWheel(MeshBuilder& mesh, int modelId, float x, float z) {
    const int tyre = mesh.AddMaterial(Paint(modelId, "TRIM", 0.1f, 0.1f, 0.1f));
    mesh.Cylinder({x, 2.9f, z}, 2.9f, 1.6f, 10, tyre, Argb(255, 25, 25, 25));
}

}  // namespace

PartAsset CarBodyPart(int modelId, int index) {
    MeshBuilder mesh;
    // Parts 8, 9, 20 and 21 are the wheels the wheel drawer turns about their own centre.
    if (index == 8 || index == 9 || index == 20 || index == 21) {
        AddWheel(mesh, modelId, 0, 0);
        return MakePart(PartName("WHEEL", modelId, index), mesh);
    }
    // Parts 0-3 are the plain bodies of the four modes; the rest are frames between them.
    const int mode = index % 4;
    const float frame = float(index / 4 % 12) / 11.0f;
    AddBody(mesh, modelId, modelId, float(mode) * 0.8f + frame, mode == 2 ? 1.5f : frame);
    return MakePart(PartName("BODY", modelId, index), mesh);
}

PartAsset TeamBodyPart(int modelId, int index, std::string_view name) {
    MeshBuilder mesh;
    AddBody(mesh, modelId, index, 0, 0);
    return MakePart(std::string(name), mesh);
}

PartAsset NearDetailPart(int modelId, int index) {
    MeshBuilder mesh;
    const int dash = mesh.AddMaterial(Paint(modelId, "TRIM", 0.25f, 0.25f, 0.28f));
    const int grip = mesh.AddMaterial(Paint(modelId, "SKIN", 0.1f, 0.1f, 0.1f));
    mesh.Box({0, 5, -6}, {6, 1, 1.5f + 0.3f * float(index)}, dash, Argb(255, 70, 70, 80));
    mesh.Cylinder({0, 6.5f, -4}, 1.8f, 0.3f, 12, grip, Argb(255, 20, 20, 20));  // steering wheel
    return MakePart(PartName("COCKPIT", modelId, index), mesh);
}

PartAsset LowDetailPart(int modelId, int index) {
    MeshBuilder mesh;
    const Rgba c = PaletteColour(index + 3);
    const int paint = mesh.AddMaterial(Paint(modelId, "SKIN", float(c.r) / 255, float(c.g) / 255, float(c.b) / 255));
    mesh.Box({0, 3.5f, 0}, {8, 2, 20}, paint, Argb(255, c.r, c.g, c.b));
    mesh.Box({0, 7, 3}, {5, 1.5f, 7}, paint, Argb(255, c.r / 2, c.g / 2, c.b / 2), 0.7f);
    return MakePart(PartName("LOWCAR", modelId, index), mesh);
}

PartAsset AttachmentPart(int modelId, int index) {
    MeshBuilder mesh;
    const Rgba c = PaletteColour(index);
    const int paint = mesh.AddMaterial(Paint(modelId, "TRIM", float(c.r) / 255, float(c.g) / 255, float(c.b) / 255));
    if (index % 3 == 0) {
        mesh.Cylinder({0, 0, 0}, 1.2f, 2.0f, 8, paint, Argb(255, c.r, c.g, c.b));  // thruster
    } else {
        mesh.Box({0, 0, 0}, {0.6f + 0.2f * float(index % 4), 1.5f, 3}, paint, Argb(255, c.r, c.g, c.b), 0.6f);  // fin
    }
    return MakePart(PartName("ATTACH", modelId, index), mesh);
}

}  // namespace content
