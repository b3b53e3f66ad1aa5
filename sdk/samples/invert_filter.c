/* Sample filter plug-in: inverts the colour of the image, leaving its alpha, and
 * scales the sound by its volume item. */
#include <stdlib.h>

#include "quelmo2_plugin.h"

QUELMO2_DECLARE_RECORD_SIZES

static FILTER_ITEM_TRACK volume = {u"track", u"Volume", 100.0, 0.0, 100.0, 0.1};
static void* items[] = {&volume, NULL};

/* A premultiplied channel's inverse within its alpha; a channel above alpha gives 0. */
static unsigned char inverse(unsigned char channel, unsigned char alpha)
{
    const unsigned char within = channel < alpha ? channel : alpha;
    return (unsigned char)(alpha - within);
}

static bool procVideo(FILTER_PROC_VIDEO* video)
{
    const int32_t width = video->object->width;
    const int32_t height = video->object->height;
    if (width < 1 || height < 1) {
        return true;
    }
    const size_t count = (size_t)width * (size_t)height * 4;
    unsigned char* pixels = malloc(count);
    if (pixels == NULL) {
        return false;
    }
    video->read_image(pixels);
    /* The pixels are premultiplied: a colour channel is at most alpha. The inverse of the
     * colour, premultiplied again, is alpha minus the channel; 255 minus it would be above
     * alpha wherever the image is not opaque, and light up what lies behind. Alpha stays. */
    for (size_t i = 0; i < count; i += 4) {
        const unsigned char alpha = pixels[i + 3];
        pixels[i] = inverse(pixels[i], alpha);
        pixels[i + 1] = inverse(pixels[i + 1], alpha);
        pixels[i + 2] = inverse(pixels[i + 2], alpha);
    }
    video->write_image(pixels, width, height);
    free(pixels);
    return true;
}

static bool procAudio(FILTER_PROC_AUDIO* audio)
{
    const int32_t count = audio->object->sample_num;
    if (count < 1) {
        return true;
    }
    float* samples = malloc(sizeof(float) * (size_t)count);
    if (samples == NULL) {
        return false;
    }
    const float gain = (float)(volume.value / 100.0);
    for (int32_t channel = 0; channel < audio->object->channel_num; ++channel) {
        audio->read_samples(samples, channel);
        for (int32_t i = 0; i < count; ++i) {
            samples[i] *= gain;
        }
        audio->write_samples(samples, channel);
    }
    free(samples);
    return true;
}

static FILTER_PLUGIN_TABLE table = {
    FILTER_PLUGIN_FLAG_VIDEO | FILTER_PLUGIN_FLAG_AUDIO,
    u"Invert (sample)",
    NULL,
    u"Invert filter (sample)",
    items,
    procVideo,
    procAudio,
};

QUELMO2_EXPORT FILTER_PLUGIN_TABLE* GetFilterPluginTable(void) { return &table; }
