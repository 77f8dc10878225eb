#pragma once
// The adapter list as every backend keeps it: the bus as found at create_device_info_list,
// copied into the caller's entries by get_device_info_list with each adapter's state at that
// moment (a program may have opened or closed it since the listing).
#include <cstdint>
#include <string>
#include <vector>

#include "device/usb/d2xx_backend.h"

namespace orv {

// One adapter as the list shows it.
struct ListedAdapter {
  bool opened = false;     // this program or another one has it open
  bool known_type = true;  // the driver classifies it (as the 232R chip)
  uint32_t id = 0;         // vendor id << 16 | product id
  uint32_t loc_id = 0;
  std::string serial;       // cut to 15 characters in the list
  std::string description;  // cut to 63
  ft_handle_t handle = 0;   // this program's handle; 0 when it does not have it open
};

// Writes the adapter into the list entry; the rest of each text field is zero.
void fill_list_node(const ListedAdapter& adapter, FT_DEVICE_LIST_INFO_NODE& node);

// The three listing calls of the adapter library, over the backend's own record of an adapter.
template <class Entry>
class ListingBackend : public D2xxBackend {
 public:
  ft_status list_devices_count(uint32_t& count) final {
    count = static_cast<uint32_t>(scan().size());
    return ft::ok;
  }
  ft_status create_device_info_list(uint32_t& count) final {
    listed_ = scan();
    count = static_cast<uint32_t>(listed_.size());
    return ft::ok;
  }
  ft_status get_device_info_list(FT_DEVICE_LIST_INFO_NODE* list, uint32_t capacity,
                                 uint32_t& count) final {
    if (list == nullptr) return ft::invalid_parameter;
    count = static_cast<uint32_t>(listed_.size());
    for (uint32_t i = 0; i < count && i < capacity; ++i)
      fill_list_node(as_listed(listed_[i]), list[i]);
    return ft::ok;
  }

 protected:
  // The adapters on the bus now, in list order.
  virtual std::vector<Entry> scan() = 0;
  // A listed adapter as the list shows it now.
  virtual ListedAdapter as_listed(const Entry& entry) = 0;

  std::vector<Entry> listed_;  // the bus at the last create_device_info_list
};

}  // namespace orv
