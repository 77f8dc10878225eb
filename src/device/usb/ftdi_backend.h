#pragma once
// The adapter library on real hardware: FTDI adapters through libftdi1 (on libusb). Needs no
// root: the udev rule in packaging/udev gives the plugdev group and the logged-in user access.
//
// How the library calls map:
// - listing enumerates the bus every time (FTDI's vendor id with its usual product ids), so
//   reload and rescan have nothing to do and report success;
// - an adapter counts as opened by someone when this process holds it, or when its interface
//   is bound to usbfs (another program claimed it); opening one fails with ft::device_not_opened;
// - a read collects bytes until n are there or the read timeout has run out (ftdi_read_data
//   returns what the chip has); bytes fetched by the queue-status call wait in a receive
//   buffer of our own, which is also what the queue status reports;
// - purging uses the tcflush-like calls (ftdi_tciflush / ftdi_tcoflush);
// - the location id is the bus number in bits 24..31 and the port path in nibbles below;
// - the driver version is the libftdi version (major, minor, micro as three bytes).
// Adapters whose texts cannot be read (no access) are listed with ft::type_unknown and a
// description saying so.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "device/usb/adapter_listing.h"

struct ftdi_context;

namespace orv {

// A listed adapter: where it sits on the bus and what it says about itself.
struct FtdiAdapter {
  uint8_t bus = 0;
  std::vector<uint8_t> ports;
  uint16_t vid = 0, pid = 0;
  std::string serial, description;
  bool readable = true;  // its texts could be read
  bool claimed = false;  // another program holds its interface
};

class FtdiBackend final : public ListingBackend<FtdiAdapter> {
 public:
  FtdiBackend();
  ~FtdiBackend() override;
  FtdiBackend(const FtdiBackend&) = delete;
  FtdiBackend& operator=(const FtdiBackend&) = delete;

  ft_status open(int32_t index, ft_handle_t& handle) override;
  ft_status close(ft_handle_t handle) override;
  ft_status read(ft_handle_t handle, uint8_t* buffer, uint32_t n, uint32_t& got) override;
  ft_status write(ft_handle_t handle, const uint8_t* buffer, uint32_t n,
                  uint32_t& written) override;
  ft_status reset_device(ft_handle_t handle) override;
  ft_status purge(ft_handle_t handle, uint32_t mask) override;
  ft_status set_timeouts(ft_handle_t handle, uint32_t read_ms, uint32_t write_ms) override;
  ft_status get_status(ft_handle_t handle, uint32_t& rx_queue, uint32_t& tx_queue,
                       uint32_t& event_status) override;
  ft_status get_driver_version(ft_handle_t handle, uint32_t& version) override;
  ft_status set_latency_timer(ft_handle_t handle, uint8_t ms) override;
  ft_status set_usb_parameters(ft_handle_t handle, uint32_t in_size, uint32_t out_size) override;
  ft_status reload(uint16_t vid, uint16_t pid) override;
  ft_status rescan() override;

  using Entry = FtdiAdapter;

 private:
  struct Link;
  std::vector<Entry> scan() override;
  ListedAdapter as_listed(const Entry& e) override;
  Link* link(ft_handle_t handle);
  Link* link_at(const Entry& e);
  // Moves up to want bytes the chip has into the link's own receive buffer (a USB transfer
  // waits at most wait_ms).
  ft_status fill(Link& l, size_t want, int wait_ms);

  ftdi_context* list_ctx_ = nullptr;  // for enumeration; null when USB is not accessible
  std::vector<std::unique_ptr<Link>> links_;
  ft_handle_t next_handle_ = 0x2001;
};

}  // namespace orv
