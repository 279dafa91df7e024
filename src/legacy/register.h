// Registers the legacy rally set's components for scene data.
#pragma once

void registerLegacyComponents();
