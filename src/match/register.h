// Registers the match's component types for scene data.
#pragma once

void registerMatchComponents();
