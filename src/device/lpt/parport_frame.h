#pragma once
// The parallel-port frame's logic: the choice of port mode and number, and the message of the
// last connection attempt. The Qt frame mirrors its radio groups into this record.
#include <cstdint>
#include <string>

#include "device/lpt/parport.h"

namespace orv {

struct ParportFrame {
  // Item indices of the radio groups; -1 (no item chosen) stays -1: no port number gives
  // "no port selected", no mode reads nothing.
  int32_t rg_portmode = 0;    // 0 "       EPP", 1 "non EPP"
  int32_t rg_portnumber = 0;  // 0..3 = "LPT 1" .. "LPT 4"
  std::string l_message;
  bool message_red = false;
  TParPort* port = nullptr;

  bool epp_mode() const { return rg_portmode == 0; }
  bool spp_mode() const { return rg_portmode == 1; }

  // Opens the selected port and shows the result.
  bool connect() {
    if (!port) return false;
    const bool ok = port->open_port(rg_portnumber + 1);
    show_port_text(port->port_text(port->port_status()), port->port_status());
    return ok;
  }
  void show_port_text(const std::string& text, int32_t code) {
    l_message = text;
    message_red = code != 0;
  }
};

}  // namespace orv
