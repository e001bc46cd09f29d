#include "content/race_models.h"

namespace content {

bool IsPanelModel(int) { return false; }
int PanelModelPartCount(int) { return 0; }
PartAsset PanelModelPart(int modelId, int index) { return SparePart(modelId, index); }

}  // namespace content
