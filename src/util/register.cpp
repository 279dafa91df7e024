/*
 * Puts CropImage in the shared type registry under that string.
 */
#include "util/register.h"

#include "util/crop_image.h"

void registerUtilComponents() { engine::TypeRegistry::instance().add<CropImage>("CropImage"); }
