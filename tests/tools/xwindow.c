/* qv-xwindow wait ROLE CLASS SECONDS: waits until a mapped top-level window of
 *   WM_CLASS CLASS carries WM_WINDOW_ROLE ROLE; meanwhile every other mapped
 *   window of that class (a message box) gets WM_DELETE_WINDOW. Prints the id.
 * qv-xwindow other ROLE CLASS SECONDS: waits until a mapped top-level window of
 *   WM_CLASS CLASS without role ROLE (a message box) is shown; closes nothing. Prints the id.
 * qv-xwindow close ID: sends WM_DELETE_WINDOW to the window, as a close button does.
 * qv-xwindow gone ID SECONDS: waits until the window is no longer shown (unmapped or destroyed). */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static int ignoreErrors(Display* d, XErrorEvent* e)
{
    (void)d;
    (void)e;
    return 0;
}

static char* textProperty(Display* d, Window w, const char* name)
{
    Atom atom = XInternAtom(d, name, False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = NULL;
    if (XGetWindowProperty(d, w, atom, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after, &data)
            != Success || data == NULL) {
        return NULL;
    }
    char* copy = strndup((const char*)data, count);
    XFree(data);
    return copy;
}

static int hasClass(Display* d, Window w, const char* cls)
{
    XClassHint hint;
    if (!XGetClassHint(d, w, &hint)) {
        return 0;
    }
    int match = (hint.res_name && strcmp(hint.res_name, cls) == 0) || (hint.res_class && strcasecmp(hint.res_class, cls) == 0);
    XFree(hint.res_name);
    XFree(hint.res_class);
    return match;
}

static void sendDelete(Display* d, Window w)
{
    XEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &ev);
    XFlush(d);
}

static int waitFor(Display* d, const char* role, const char* cls, int seconds, int wantOther)
{
    time_t end = time(NULL) + seconds;
    while (time(NULL) < end) {
        Window root = DefaultRootWindow(d), parent, *children = NULL;
        unsigned int n = 0;
        if (XQueryTree(d, root, &root, &parent, &children, &n)) {
            for (unsigned int i = 0; i < n; ++i) {
                XWindowAttributes attr;
                if (!XGetWindowAttributes(d, children[i], &attr) || attr.map_state != IsViewable) {
                    continue;
                }
                if (!hasClass(d, children[i], cls)) {
                    continue;
                }
                char* r = textProperty(d, children[i], "WM_WINDOW_ROLE");
                int isMain = r && strcmp(r, role) == 0;
                free(r);
                if (isMain != wantOther) {
                    printf("0x%lx\n", (unsigned long)children[i]);
                    XFree(children);
                    return 0;
                }
                if (wantOther) {
                    continue;
                }
                fprintf(stderr, "closing another window 0x%lx\n", (unsigned long)children[i]);
                sendDelete(d, children[i]);
            }
            XFree(children);
        }
        usleep(200 * 1000);
    }
    fprintf(stderr, "no window %s role %s after %d s\n", wantOther ? "without" : "with", role, seconds);
    return 1;
}

static int waitGone(Display* d, Window w, int seconds)
{
    time_t end = time(NULL) + seconds;
    while (time(NULL) < end) {
        XWindowAttributes attr;
        if (!XGetWindowAttributes(d, w, &attr) || attr.map_state != IsViewable) {
            return 0;
        }
        usleep(100 * 1000);
    }
    fprintf(stderr, "window 0x%lx still shown after %d s\n", (unsigned long)w, seconds);
    return 1;
}

int main(int argc, char** argv)
{
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "cannot open display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    int rc = 2;
    if (argc == 5 && strcmp(argv[1], "wait") == 0) {
        rc = waitFor(d, argv[2], argv[3], atoi(argv[4]), 0);
    } else if (argc == 5 && strcmp(argv[1], "other") == 0) {
        rc = waitFor(d, argv[2], argv[3], atoi(argv[4]), 1);
    } else if (argc == 3 && strcmp(argv[1], "close") == 0) {
        sendDelete(d, (Window)strtoul(argv[2], NULL, 0));
        rc = 0;
    } else if (argc == 4 && strcmp(argv[1], "gone") == 0) {
        rc = waitGone(d, (Window)strtoul(argv[2], NULL, 0), atoi(argv[3]));
    } else {
        fprintf(stderr, "usage: qv-xwindow wait|other ROLE CLASS SECONDS | close ID | gone ID SECONDS\n");
    }
    XCloseDisplay(d);
    return rc;
}
