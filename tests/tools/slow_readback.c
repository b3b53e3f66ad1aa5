/* Preloaded into a program, makes every read of a picture back from the GPU take 200 ms longer,
 * as on a machine that cannot render a frame within its frame time. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <time.h>

typedef void (*GetTextureImage)(unsigned texture, int level, unsigned format, unsigned type, int size,
                                void* pixels);

void glGetTextureImage(unsigned texture, int level, unsigned format, unsigned type, int size, void* pixels)
{
    static GetTextureImage next;
    if (next == 0) {
        next = (GetTextureImage)dlsym(RTLD_NEXT, "glGetTextureImage");
    }
    const struct timespec pause = {0, 200000000};
    nanosleep(&pause, 0);
    next(texture, level, format, type, size, pixels);
}
