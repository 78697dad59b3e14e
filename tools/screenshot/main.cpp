// velbo-screenshot: saves what an X display shows (its root window, with
// everything a compositor drew onto it) as a PNG file.
//
//   velbo-screenshot FILE.png     uses $DISPLAY

#include <QImage>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: velbo-screenshot FILE.png\n", stderr);
        return 2;
    }
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fputs("velbo-screenshot: cannot open the display\n", stderr);
        xcb_disconnect(c);
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem > 0 && i < screenNumber; ++i)
        xcb_screen_next(&it);
    const xcb_screen_t *screen = it.data;
    const int width = screen->width_in_pixels;
    const int height = screen->height_in_pixels;

    std::unique_ptr<xcb_get_image_reply_t, FreeDeleter> image(xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, uint16_t(width), uint16_t(height), ~0u),
        nullptr));
    // 24-bit colour in 32-bit pixels, as Xvfb and every current server keep it.
    if (!image || image->depth != 24 || xcb_get_image_data_length(image.get()) < width * height * 4) {
        std::fputs("velbo-screenshot: cannot read the screen (needs a 24-bit display)\n", stderr);
        xcb_disconnect(c);
        return 1;
    }
    const QImage shot(xcb_get_image_data(image.get()), width, height, width * 4, QImage::Format_RGB32);
    const bool saved = shot.save(QString::fromLocal8Bit(argv[1]), "PNG");
    xcb_disconnect(c);
    if (!saved) {
        std::fprintf(stderr, "velbo-screenshot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
