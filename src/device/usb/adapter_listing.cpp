#include "device/usb/adapter_listing.h"

#include <algorithm>
#include <cstring>

namespace orv {

namespace {
void copy_text(char* dst, size_t room, const std::string& src) {
  std::memset(dst, 0, room);
  std::memcpy(dst, src.data(), std::min(src.size(), room - 1));
}
}  // namespace

void fill_list_node(const ListedAdapter& adapter, FT_DEVICE_LIST_INFO_NODE& node) {
  node.Flags = adapter.opened ? ft::flag_opened : 0;
  node.Type = adapter.known_type ? ft::type_232r : ft::type_unknown;
  node.ID = adapter.id;
  node.LocId = adapter.loc_id;
  copy_text(node.SerialNumber, sizeof node.SerialNumber, adapter.serial);
  copy_text(node.Description, sizeof node.Description, adapter.description);
  node.ftHandle = adapter.handle;
}

}  // namespace orv
