// Sound: clips, sources on scene objects, one-shots, and the global pause; see docs/audio.md.
// The device backend lives apart in platform/audio/sdl_audio_backend.h (target
// platform_audio_sdl), so headless code never needs SDL.
#pragma once

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_clip_cache.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
