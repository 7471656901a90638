// The interfaces of the Wayland protocols that the program speaks beside Qt,
// the core protocol's included, from the code wayland-scanner writes at build
// time, compiled as C++ with the rest. Their declarations come first, so that the definitions keep
// external linkage; the code marks them hidden, apart from Qt's own copies,
// which the compiler notes after a declaration without the mark.
#include "platform/qt/wayland_client.h"

#include "plasma-shell-client-protocol.h"
#include "xdg-activation-v1-client-protocol.h"

#pragma GCC diagnostic ignored "-Wattributes"
extern "C" {
#include "plasma-shell-protocol.c"
#include "wayland-protocol.c"
#include "xdg-activation-v1-protocol.c"
}
