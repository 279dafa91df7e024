/*
 * Makes an independent copy of a texture's pixels, by one of two routes. GetTexture tries readBack
 * first when it has a GPU cache and a non-empty texture, and falls back to the CPU pixels when
 * that returns null. readBack needs a current GL context; it puts back the framebuffer and 2D
 * texture bindings it found, so drawing around the call goes on with the same ones.
 */
#include "util/get_readable_texture.h"

#include <vector>

#include "platform/core/log.h"
#include "platform/render/gl.h"
#include "platform/render/gl_textures.h"

engine::TextureRef GetReadableTexture::GetTexture(const engine::TextureRef& texture,
                                                  engine::GlTextures* gpu) {
    if (!texture) return nullptr;
    // A texture without area goes straight to the CPU copy, since a framebuffer with a zero-sized
    // attachment is never complete.
    if (gpu && texture->width() > 0 && texture->height() > 0) {
        if (auto copy = readBack(texture, *gpu)) return copy;
        engine::log::warning(
            "GetReadableTexture: the GPU read-back failed; copying the CPU pixels instead");
    }
    const auto px = texture->pixels();
    return std::make_shared<engine::Texture>(texture->name() + " (readable)", texture->width(),
                                             texture->height(),
                                             std::vector<std::uint8_t>(px.begin(), px.end()));
}

engine::TextureRef GetReadableTexture::readBack(const engine::TextureRef& texture,
                                                engine::GlTextures& gpu) {
    const int w = texture->width(), h = texture->height();
    const GLuint source = gpu.glName(texture);
    // Saved before anything is bound here, and restored at the end on success and failure alike.
    GLint previousDraw = 0, previousRead = 0, previousTexture = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);

    // The temporary render target: plain RGBA8 (linear, no sRGB conversion), no depth buffer.
    GLuint target = 0;
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    // The null pointer only reserves storage; the blit fills it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    GLuint fbo[2] = {0, 0};  // [0] reads the source, [1] is the target
    glGenFramebuffers(2, fbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo[0]);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, source, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo[1]);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);

    engine::TextureRef out;
    // If either framebuffer is incomplete, `out` stays null, which tells GetTexture to use the CPU
    // pixels.
    if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE &&
        glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        // Equal rectangles on both sides, so pixels are copied one to one with no scaling or flip.
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // Read the whole target. Its rows are in upload order (the image's top row first), the
        // order a Texture keeps, so no flip is needed.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo[1]);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        // Widened before multiplying, so the byte count isn't computed in int; 1920x1080 needs
        // 8,294,400 bytes.
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) *
                                       4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        if (glGetError() == GL_NO_ERROR)
            out = std::make_shared<engine::Texture>(texture->name() + " (readable)", w, h,
                                                    std::move(rgba));
    }

    // Rebinding comes before the deletes, because deleting a bound framebuffer or texture resets
    // its binding to 0.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
    glDeleteFramebuffers(2, fbo);
    glDeleteTextures(1, &target);
    return out;
}
