// Registers the utility components (the screenshot crop) for scene data.
#pragma once

void registerUtilComponents();
