// The model table: for every model id its kind of placeholder, part count and draw type. Ids
// that the game addresses by number get the look and the parts it expects of them.

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "content/courses.h"
#include "content/models.h"
#include "content/race_models.h"

namespace content {

namespace {

enum class Kind { Digits, Courses, Panel, CarBody, NearDetail, LowDetail, Attachments, Effects, Glow,
                  Passing, Scenery, Marker, CourseVisual, CourseMap, Race };

// id, kind, part count, draw type
struct ModelRow {
    int id;
    Kind kind;
    int parts;
    int drawType;
};

constexpr ModelRow kRows[] = {
    {0, Kind::Digits, 10, 18},       {2, Kind::Courses, 12, 0},
    {4, Kind::Panel, 81, 18},        {5, Kind::NearDetail, 4, 5},     {7, Kind::Panel, 41, 18},
    {8, Kind::NearDetail, 4, 5},     {10, Kind::Panel, 66, 18},       {11, Kind::NearDetail, 4, 5},
    {12, Kind::CarBody, 4, 2},       {13, Kind::Panel, 48, 18},       {14, Kind::NearDetail, 1, 5},
    {16, Kind::Panel, 45, 18},       {17, Kind::NearDetail, 4, 5},    {19, Kind::Panel, 31, 18},
    {20, Kind::NearDetail, 4, 5},    {26, Kind::NearDetail, 4, 5},    {31, Kind::Panel, 58, 18},
    {32, Kind::NearDetail, 4, 5},    {35, Kind::NearDetail, 4, 5},    {48, Kind::Effects, 108, 14},
    {81, Kind::LowDetail, 9, 5},     {82, Kind::Attachments, 25, 5},  {83, Kind::Passing, 22, 13},
    {92, Kind::Glow, 12, 4},         {100, Kind::CarBody, 64, 2},     {118, Kind::CarBody, 6, 2},
    {119, Kind::NearDetail, 1, 5},   {120, Kind::LowDetail, 1, 5},    {121, Kind::Attachments, 1, 5},
    {122, Kind::Glow, 1, 14},        {123, Kind::Marker, 3, 11},
};

// Car models of the other body types: every part table of a body type reaches into them.
constexpr int kFirstCar = 101, kLastCar = 117;
constexpr int kCarParts = 24;

// Scenery models take these draw types in turn, so every draw type of the table is used.
constexpr int kSceneryDrawTypes[] = {6, 3, 4, 13, 15, 0, 11, 5};

ModelRow RowFor(int id) {
    if (IsRaceModel(id)) return {id, Kind::Race, RaceModelPartCount(id), RaceModelDrawType(id)};
    for (const ModelRow& row : kRows)
        if (row.id == id) return row;
    if (id >= kFirstCar && id <= kLastCar) return {id, Kind::CarBody, kCarParts, 2};
    if (CourseOfVisualModel(id) >= 0) return {id, Kind::CourseVisual, 1, 0};
    if (CourseOfMapModel(id) >= 0) return {id, Kind::CourseMap, 1, 6};
    return {id, Kind::Scenery, 3 + id % 6, kSceneryDrawTypes[size_t(id) % std::size(kSceneryDrawTypes)]};
}

PartAsset MakeModelPart(const ModelRow& row, int index) {
    switch (row.kind) {
    case Kind::Digits: return DigitPart(row.id, index, index);
    case Kind::Courses: return CoursePart(row.id, index);
    case Kind::Panel: return PanelPart(row.id, index);
    case Kind::CarBody: return CarBodyPart(row.id, index);
    case Kind::NearDetail: return NearDetailPart(row.id, index);
    case Kind::LowDetail: return LowDetailPart(row.id, index);
    case Kind::Attachments: return AttachmentPart(row.id, index);
    case Kind::Effects: return EffectPart(row.id, index);
    case Kind::Glow: return GlowPart(row.id, index);
    case Kind::Passing: return PassingPart(row.id, index);
    case Kind::Scenery: return SceneryPart(row.id, index);
    case Kind::Marker: return MarkerPart(row.id, index);
    case Kind::CourseVisual: return CourseVisualPart(CourseOfVisualModel(row.id));
    case Kind::CourseMap: return CourseMapPart(CourseOfMapModel(row.id));
    case Kind::Race: return RaceModelPart(row.id, index);
    }
    return {};
}

// Model texture archives: the group ids that are not sprite archives, in order; model id i
// below their count uses the i-th.
std::vector<int> ModelArchiveIds() {
    std::vector<int> ids;
    for (int g = 0; g < kArchiveCount; ++g)
        if (!IsSpriteArchive(g)) ids.push_back(g);
    return ids;
}

}  // namespace

int ModelTextureGroup(int modelId) {
    static const std::vector<int> ids = ModelArchiveIds();
    return modelId >= 0 && size_t(modelId) < ids.size() ? ids[size_t(modelId)] : kNoGroup;
}

std::string ModelTextureFile(int modelId, std::string_view slot) {
    if (ModelTextureGroup(modelId) == kNoGroup) return {};
    std::string file = "m" + std::to_string(modelId) + "_" + std::string(slot) + ".png";
    for (char& c : file) c = char(std::tolower(static_cast<unsigned char>(c)));
    return file;
}

MaterialDesc Paint(int modelId, std::string_view slot, float r, float g, float b, float a) {
    MaterialDesc m;
    m.diffuse = {r, g, b, a};
    m.power = 8;
    m.specular = {0.3f, 0.3f, 0.3f};
    m.textureFile = ModelTextureFile(modelId, slot);
    return m;
}

PartAsset MakePart(std::string name, const MeshBuilder& mesh) { return {name, mesh.ToX(name)}; }

std::string PartName(const char* kind, int modelId, int index) {
    char name[48];
    std::snprintf(name, sizeof name, "%s_M%d_%02d", kind, modelId, index);
    return name;
}

std::vector<ModelAsset> BuildModels() {
    std::vector<ModelAsset> models;
    for (int id = 0; id < kModelCount; ++id) {
        const ModelRow row = RowFor(id);
        ModelAsset model{id, ModelTextureGroup(id), row.drawType, {}};
        for (int p = 0; p < row.parts; ++p) model.parts.push_back(MakeModelPart(row, p));
        models.push_back(std::move(model));
    }
    return models;
}

}  // namespace content
