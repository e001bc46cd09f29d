#pragma once
// The models of the race: machine bodies with their transformation frames, wheels and other
// parts, cockpit detail, low-detail stand-ins, attachments, display stands, flames, cockpit
// panels, course scenery, passing objects and course-map markers. Their part indices come from
// the tables the game draws them with (layouts/*_model_set.h, layouts/course_scenery_lists.h).

#include <array>
#include <optional>
#include <string>

#include "content/content.h"
#include "content/mesh_builder.h"

namespace content {

// Whether a model id is one of these; its part count and draw type.
bool IsRaceModel(int modelId);
int RaceModelPartCount(int modelId);
int RaceModelDrawType(int modelId);
PartAsset RaceModelPart(int modelId, int index);

// Parts of the effects model that are flames: made here, the rest of that model elsewhere.
bool IsFlamePart(int index);
PartAsset FlamePart(int modelId, int index);

// The parts of one family (models_race_cars.cpp, models_race_panels.cpp, models_race_scenery.cpp).
bool IsCarModel(int modelId);
int CarModelPartCount(int modelId);
int CarModelDrawType(int modelId);
PartAsset CarModelPart(int modelId, int index);
bool IsPanelModel(int modelId);
int PanelModelPartCount(int modelId);
PartAsset PanelModelPart(int modelId, int index);
bool IsSceneryModel(int modelId);
int SceneryModelPartCount(int modelId);
int SceneryModelDrawType(int modelId);
PartAsset SceneryModelPart(int modelId, int index);

// The sky and land of a course without a scenery list, added to its course model.
void AddOwnSky(MeshBuilder& mesh, int course);

// A part that draws nothing visible, for indices no table names.
PartAsset SparePart(int modelId, int index);

// A race model's part: every material without a texture of its own takes the model's grain
// texture (the "SKIN" slot), which its colour tints.
PartAsset MakeRacePart(int modelId, const std::string& name, MeshBuilder& mesh);
// The "SKIN", "TRIM" and "GLOW" images of a race model's (or course model's) texture archive.
std::optional<std::array<Image, 3>> RaceModelTextures(int modelId);

}  // namespace content
