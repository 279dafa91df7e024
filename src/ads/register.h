// Registers the advertisement components (and the SDK stand-in's widgets) for scene files.
#pragma once

void registerAdsComponents();
