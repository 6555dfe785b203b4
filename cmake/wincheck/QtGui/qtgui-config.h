// The Qt Gui configuration as a Windows build of Qt has it, for compiling the Windows backends
// against this system's Qt headers: the headers themselves follow the compiler's platform, and of
// the features they read only the X11 and EGL ones differ.
#include_next <QtGui/qtgui-config.h>

#undef QT_FEATURE_xcb
#define QT_FEATURE_xcb -1
#undef QT_FEATURE_xcb_glx_plugin
#define QT_FEATURE_xcb_glx_plugin -1
#undef QT_FEATURE_egl
#define QT_FEATURE_egl -1
