#pragma once
// The adapter library as the adapter layer sees it: one operation per library call, each
// returning the library's status number. Two implementations: real FTDI adapters through
// libftdi1 (ftdi_backend.h) and an emulated adapter with a measuring device behind it
// (emulated_device.h).
#include <cstdint>

namespace orv {

// Status numbers of the adapter library (0 = success).
using ft_status = int32_t;
namespace ft {
constexpr ft_status ok = 0;
constexpr ft_status invalid_handle = 1;
constexpr ft_status device_not_found = 2;
constexpr ft_status device_not_opened = 3;
constexpr ft_status io_error = 4;
constexpr ft_status insufficient_resources = 5;
constexpr ft_status invalid_parameter = 6;
constexpr ft_status invalid_baud_rate = 7;
constexpr ft_status device_not_opened_for_erase = 8;
constexpr ft_status device_not_opened_for_write = 9;
constexpr ft_status failed_to_write_device = 10;
constexpr ft_status eeprom_read_failed = 11;
constexpr ft_status eeprom_write_failed = 12;
constexpr ft_status eeprom_erase_failed = 13;
constexpr ft_status eeprom_not_present = 14;
constexpr ft_status eeprom_not_programmed = 15;
constexpr ft_status invalid_args = 16;
constexpr ft_status other_error = 17;

// Purge masks.
constexpr uint32_t purge_rx = 1;
constexpr uint32_t purge_tx = 2;

// Flags of a list entry: bit 0 = some program has the device open.
constexpr uint32_t flag_opened = 1;
// Type of a list entry the library cannot classify.
constexpr uint32_t type_unknown = 3;
constexpr uint32_t type_232r = 5;

// USB identifiers of the adapter chip.
constexpr uint16_t vendor_id = 0x0403;
constexpr uint16_t product_id = 0x6001;
}  // namespace ft

// Handle of an open adapter, as handed out by a backend; 0 = none.
using ft_handle_t = uint32_t;

// One entry of the adapter list (100 bytes, the library's published layout).
struct FT_DEVICE_LIST_INFO_NODE {
  uint32_t Flags;
  uint32_t Type;
  uint32_t ID;  // vendor id << 16 | product id
  uint32_t LocId;
  char SerialNumber[16];  // zero-terminated unless full
  char Description[64];   // likewise
  ft_handle_t ftHandle;   // handle when this program has it open, 0 when another one has
};
static_assert(sizeof(FT_DEVICE_LIST_INFO_NODE) == 100);

class D2xxBackend {
 public:
  virtual ~D2xxBackend() = default;

  // Number of connected adapters.
  virtual ft_status list_devices_count(uint32_t& count) = 0;
  // Builds the library's internal adapter list; count := its length.
  virtual ft_status create_device_info_list(uint32_t& count) = 0;
  // Copies the internal list into list[0 .. capacity-1] (entries beyond the list untouched);
  // count := the number of adapters in the list.
  virtual ft_status get_device_info_list(FT_DEVICE_LIST_INFO_NODE* list, uint32_t capacity,
                                         uint32_t& count) = 0;
  virtual ft_status open(int32_t index, ft_handle_t& handle) = 0;
  virtual ft_status close(ft_handle_t handle) = 0;
  // Reads n bytes or until the read timeout runs out; got := bytes read.
  virtual ft_status read(ft_handle_t handle, uint8_t* buffer, uint32_t n, uint32_t& got) = 0;
  virtual ft_status write(ft_handle_t handle, const uint8_t* buffer, uint32_t n,
                          uint32_t& written) = 0;
  virtual ft_status reset_device(ft_handle_t handle) = 0;
  // mask: ft::purge_rx and/or ft::purge_tx.
  virtual ft_status purge(ft_handle_t handle, uint32_t mask) = 0;
  // Timeouts in ms; a read timeout of 0 returns at once with what is there.
  virtual ft_status set_timeouts(ft_handle_t handle, uint32_t read_ms, uint32_t write_ms) = 0;
  virtual ft_status get_status(ft_handle_t handle, uint32_t& rx_queue, uint32_t& tx_queue,
                               uint32_t& event_status) = 0;
  virtual ft_status get_driver_version(ft_handle_t handle, uint32_t& version) = 0;
  virtual ft_status set_latency_timer(ft_handle_t handle, uint8_t ms) = 0;
  virtual ft_status set_usb_parameters(ft_handle_t handle, uint32_t in_size, uint32_t out_size) = 0;
  virtual ft_status reload(uint16_t vid, uint16_t pid) = 0;
  virtual ft_status rescan() = 0;
};

}  // namespace orv
