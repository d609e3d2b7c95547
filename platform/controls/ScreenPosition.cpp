// ScreenPosition.cpp - where the X server has a window on the screen, asked of the server itself
// rather than taken from what the platform last heard about it.
#include <QGuiApplication>
#include <xcb/xcb.h>

#include <cstdlib>

#include "platform/controls/Controls_p.h"

std::optional<TPoint> XScreenPosition(unsigned long long Window) {
  // Other platforms may offer the interface too (offscreen does), without a connection.
  if (!Window || QGuiApplication::platformName() != u"xcb") return std::nullopt;
  const auto* X11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* Connection = X11 ? X11->connection() : nullptr;
  if (!Connection) return std::nullopt;
  const xcb_window_t Root = xcb_setup_roots_iterator(xcb_get_setup(Connection)).data->root;
  const auto Cookie = xcb_translate_coordinates(Connection, xcb_window_t(Window), Root, 0, 0);
  xcb_translate_coordinates_reply_t* Reply = xcb_translate_coordinates_reply(Connection, Cookie, nullptr);
  if (!Reply) return std::nullopt;
  const TPoint P{Reply->dst_x, Reply->dst_y};
  std::free(Reply);
  return P;
}
