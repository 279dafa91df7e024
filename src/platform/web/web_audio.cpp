#include "platform/web/web_audio.h"

#include <emscripten/emscripten.h>

namespace engine::web {
namespace {

WebAudioBackend* gLive = nullptr;

// A script processor asks for 2048 frames at a time (46 ms at 44.1 kHz): short enough for a hit
// to sound with its contact, long enough not to starve on a slow phone.
// clang-format off
EM_JS(int, ttAudioOpen, (), {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    // The context is made at the player's first touch or key: before it a browser would keep it
    // suspended anyway, and making it (with its graph) is one of the start's longer tasks.
    let ctx = null;
    const make = function() {
        try {
            ctx = new Context({sampleRate : 44100});
        } catch (e) {
            ctx = new Context();
        }
        const frames = 2048;
        const node = ctx.createScriptProcessor(frames, 0, 2);
        const buffer = Module._malloc(frames * 8);
        node.onaudioprocess = function(e) {
            const left = e.outputBuffer.getChannelData(0);
            const right = e.outputBuffer.getChannelData(1);
            if (!Module._tt_web_audio_mix(buffer, frames)) {
                left.fill(0);
                right.fill(0);
                return;
            }
            const mixed = HEAPF32.subarray(buffer >> 2, (buffer >> 2) + frames * 2);
            for (let i = 0; i < frames; ++i) {
                left[i] = mixed[2 * i];
                right[i] = mixed[2 * i + 1];
            }
        };
        node.connect(ctx.destination);
        Module.ttAudio = ctx;
    };
    const resume = function() {
        if (!ctx) make();
        if (ctx.state !== 'running' && !document.hidden) ctx.resume();
    };
    [ 'pointerdown', 'touchend', 'keydown' ].forEach(
        function(t) { window.addEventListener(t, resume, {capture : true}); });
    document.addEventListener(
        'visibilitychange', function() {
            if (!ctx) return;
            if (document.hidden)
                ctx.suspend();
            else
                resume();
        });
    return 1;
});
// clang-format on

}  // namespace

std::unique_ptr<WebAudioBackend> WebAudioBackend::open() {
    if (!ttAudioOpen()) return nullptr;
    std::unique_ptr<WebAudioBackend> b(new WebAudioBackend());
    gLive = b.get();
    return b;
}

WebAudioBackend::~WebAudioBackend() {
    if (gLive == this) gLive = nullptr;
}

void WebAudioBackend::start(VoiceId id, const AudioClipRef& clip, float volume, bool loop) {
    mixer_.start(id, clip, volume, loop);
}
void WebAudioBackend::change(VoiceId id, float volume, bool loop) {
    mixer_.change(id, volume, loop);
}
void WebAudioBackend::stop(VoiceId id) { mixer_.stop(id); }
void WebAudioBackend::setPaused(bool paused) { mixer_.setPaused(paused); }
void WebAudioBackend::update() { mixer_.releaseFinished(); }

}  // namespace engine::web

// The page's audio graph pulls here; 0 when no game is running (the graph plays silence).
extern "C" EMSCRIPTEN_KEEPALIVE int tt_web_audio_mix(float* out, int frames) {
    if (!engine::web::gLive) return 0;
    engine::web::gLive->mix(out, frames);
    return 1;
}
