#include "content/race_models.h"

namespace content {

bool IsSceneryModel(int) { return false; }
int SceneryModelPartCount(int) { return 0; }
int SceneryModelDrawType(int) { return 0; }
PartAsset SceneryModelPart(int modelId, int index) { return SparePart(modelId, index); }

}  // namespace content
