/* LD_PRELOAD shim for bench/window.sh: counts the images a program puts to the X server (plain,
   MIT-SHM through xcb, MIT-SHM through Xlib) in a file (XPUT_OUT) that can be read while it runs,
   and appends the monotonic time (ns, 8 bytes) of each one of at least a quarter of 256 x 224
   pixels, a picture rather than a status line, to XPUT_TIMES. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

static atomic_long* puts_counted;
static int times_fd = -1;

__attribute__((constructor)) static void start(void) {
    const char* path = getenv("XPUT_OUT");
    int fd = path ? open(path, O_RDWR | O_CREAT | O_TRUNC, 0644) : -1;
    if (fd < 0) return;
    if (ftruncate(fd, sizeof *puts_counted) == 0)
        puts_counted = mmap(0, sizeof *puts_counted, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    const char* times = getenv("XPUT_TIMES");
    if (times) times_fd = open(times, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
}

static void picture_put(unsigned width, unsigned height) {
    if (times_fd < 0 || width * height < 256 * 224 / 4) return;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    int64_t ns = (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
    if (write(times_fd, &ns, sizeof ns) != sizeof ns) times_fd = -1;
}

/* The toolkits' X libraries may be loaded privately by a plugin, out of RTLD_NEXT's reach. */
static void* real(const char* name, const char* library) {
    void* function = dlsym(RTLD_NEXT, name);
    if (!function) {
        void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
        if (handle) function = dlsym(handle, name);
    }
    if (puts_counted && puts_counted != MAP_FAILED) atomic_fetch_add(puts_counted, 1);
    return function;
}

typedef struct { unsigned int sequence; } cookie;
cookie xcb_put_image(void* c, uint8_t format, uint32_t drawable, uint32_t gc, uint16_t width, uint16_t height,
                     int16_t x, int16_t y, uint8_t pad, uint8_t depth, uint32_t length, const uint8_t* data) {
    cookie (*f)(void*, uint8_t, uint32_t, uint32_t, uint16_t, uint16_t, int16_t, int16_t, uint8_t, uint8_t, uint32_t,
                const uint8_t*) = real("xcb_put_image", "libxcb.so.1");
    picture_put(width, height);
    return f(c, format, drawable, gc, width, height, x, y, pad, depth, length, data);
}
cookie xcb_shm_put_image(void* c, uint32_t drawable, uint32_t gc, uint16_t totalWidth, uint16_t totalHeight,
                         uint16_t sx, uint16_t sy, uint16_t sw, uint16_t sh, int16_t dx, int16_t dy, uint8_t depth,
                         uint8_t format, uint8_t sendEvent, uint32_t segment, uint32_t offset) {
    cookie (*f)(void*, uint32_t, uint32_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, int16_t,
                int16_t, uint8_t, uint8_t, uint8_t, uint32_t, uint32_t) = real("xcb_shm_put_image", "libxcb-shm.so.0");
    picture_put(sw, sh);
    return f(c, drawable, gc, totalWidth, totalHeight, sx, sy, sw, sh, dx, dy, depth, format, sendEvent, segment,
             offset);
}
int XShmPutImage(void* display, unsigned long drawable, void* gc, void* image, int sx, int sy, int dx, int dy,
                 unsigned int width, unsigned int height, int sendEvent) {
    int (*f)(void*, unsigned long, void*, void*, int, int, int, int, unsigned int, unsigned int, int) =
        real("XShmPutImage", "libXext.so.6");
    picture_put(width, height);
    return f(display, drawable, gc, image, sx, sy, dx, dy, width, height, sendEvent);
}
