/* Waits for a top-level window of the given title to be mapped and prints the moment it was,
   in seconds of CLOCK_MONOTONIC, so that a start-up benchmark times a program to its window
   without polling the X server (a poll costs both the program and the server time, and is
   late by up to its period). Prints "ready" once it listens; the program is started after.
   A window mapped before it has the title counts when the title arrives.
   Usage: map_watch TITLE   (the display comes from DISPLAY; no window manager) */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

static double Now(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

/* The window's _NET_WM_NAME (UTF-8), or else its WM_NAME, compared with the title. */
static int HasTitle(Display* display, Window window, const char* title) {
    const Atom names[] = {XInternAtom(display, "_NET_WM_NAME", False), XA_WM_NAME};
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* value = NULL;
        if (XGetWindowProperty(display, window, names[i], 0, 1024, False, AnyPropertyType, &type,
                               &format, &count, &after, &value) != Success) {
            continue;
        }
        const int same = value != NULL && format == 8 && count == strlen(title) &&
                         memcmp(value, title, count) == 0;
        if (value != NULL) {
            XFree(value);
        }
        if (same) {
            return 1;
        }
    }
    return 0;
}

/* A window that went away between its event and our look at it is no error of ours. */
static int IgnoreError(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    return 0;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s TITLE\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 1;
    }
    XSetErrorHandler(IgnoreError);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    printf("ready\n");
    fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        const double at = Now();
        Window window = None;
        if (event.type == MapNotify && event.xmap.event == root) {
            window = event.xmap.window;
            /* Its title may come later: watch its properties from now on. */
            XSelectInput(display, window, PropertyChangeMask);
        } else if (event.type == PropertyNotify) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, event.xproperty.window, &attributes) &&
                attributes.map_state == IsViewable) {
                window = event.xproperty.window;
            }
        }
        if (window != None && HasTitle(display, window, argv[1])) {
            printf("%.6f\n", at);
            fflush(stdout);
            XCloseDisplay(display);
            return 0;
        }
    }
}
