#include "platform/ui/text.h"

namespace engine {

void registerUiComponents() { TypeRegistry::instance().add<Text>("Text"); }

}  // namespace engine
