#include "device/usb/ftdi_backend.h"

#include <ftdi.h>
#include <libusb.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "shell/clock.h"

namespace orv {

namespace {
constexpr size_t own_buffer_bytes = 1 << 17;

std::string sysfs_name(const FtdiBackend::Entry& e) {
  std::string s = std::to_string(e.bus) + "-";
  for (size_t i = 0; i < e.ports.size(); ++i) {
    if (i) s += ".";
    s += std::to_string(e.ports[i]);
  }
  return s;
}

// The kernel driver bound to the adapter's first interface ("ftdi_sio", "usbfs", or empty).
std::string bound_driver(const FtdiBackend::Entry& e) {
  const std::string link = "/sys/bus/usb/devices/" + sysfs_name(e) + ":1.0/driver";
  char buf[PATH_MAX];
  const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
  if (n <= 0) return "";
  std::string target(buf, static_cast<size_t>(n));
  const size_t slash = target.rfind('/');
  return slash == std::string::npos ? target : target.substr(slash + 1);
}

uint32_t location_id(const FtdiBackend::Entry& e) {
  uint32_t loc = static_cast<uint32_t>(e.bus) << 24;
  for (size_t i = 0; i < e.ports.size() && i < 6; ++i)
    loc |= static_cast<uint32_t>(e.ports[i] & 0x0F) << (20 - 4 * i);
  return loc;
}

bool same_place(const FtdiBackend::Entry& a, const FtdiBackend::Entry& b) {
  return a.bus == b.bus && a.ports == b.ports;
}

FtdiBackend::Entry describe(libusb_device* dev) {
  FtdiBackend::Entry e;
  e.bus = libusb_get_bus_number(dev);
  uint8_t ports[8];
  const int n = libusb_get_port_numbers(dev, ports, sizeof ports);
  if (n > 0) e.ports.assign(ports, ports + n);
  libusb_device_descriptor d{};
  if (libusb_get_device_descriptor(dev, &d) == 0) {
    e.vid = d.idVendor;
    e.pid = d.idProduct;
  }
  return e;
}
}  // namespace

struct FtdiBackend::Link {
  ft_handle_t handle = 0;
  Entry place;
  ftdi_context* ctx = nullptr;
  uint32_t read_timeout_ms = 0;
  uint32_t write_timeout_ms = 0;
  uint8_t latency_ms = 16;
  std::vector<uint8_t> buf = std::vector<uint8_t>(own_buffer_bytes);
  size_t head = 0, tail = 0;

  size_t queued() const { return tail - head; }
  void clear() { head = tail = 0; }
  ~Link() {
    if (ctx) {
      ftdi_usb_close(ctx);
      ftdi_free(ctx);
    }
  }
};

FtdiBackend::FtdiBackend() {
  list_ctx_ = ftdi_new();
}

FtdiBackend::~FtdiBackend() {
  links_.clear();
  if (list_ctx_) ftdi_free(list_ctx_);
}

std::vector<FtdiBackend::Entry> FtdiBackend::scan() {
  std::vector<Entry> out;
  if (!list_ctx_) return out;
  ftdi_device_list* devs = nullptr;
  // vendor 0, product 0: FTDI's vendor id with the usual product ids.
  if (ftdi_usb_find_all(list_ctx_, &devs, 0, 0) < 0) return out;
  for (ftdi_device_list* d = devs; d; d = d->next) {
    Entry e = describe(d->dev);
    char desc[128] = {}, serial[64] = {};
    if (ftdi_usb_get_strings(list_ctx_, d->dev, nullptr, 0, desc, sizeof desc, serial,
                             sizeof serial) < 0) {
      e.readable = false;
      e.description = "FTDI adapter without access (udev rule?)";
    } else {
      e.serial = serial;
      e.description = desc;
    }
    e.claimed = bound_driver(e) == "usbfs";
    out.push_back(std::move(e));
  }
  ftdi_list_free(&devs);
  return out;
}

FtdiBackend::Link* FtdiBackend::link(ft_handle_t handle) {
  if (handle == 0) return nullptr;
  for (auto& l : links_)
    if (l->handle == handle) return l.get();
  return nullptr;
}

FtdiBackend::Link* FtdiBackend::link_at(const Entry& e) {
  for (auto& l : links_)
    if (same_place(l->place, e)) return l.get();
  return nullptr;
}

ListedAdapter FtdiBackend::as_listed(const Entry& e) {
  const Link* ours = link_at(e);
  ListedAdapter a;
  a.opened = ours || e.claimed;
  a.known_type = e.readable;
  a.id = (static_cast<uint32_t>(e.vid) << 16) | e.pid;
  a.loc_id = location_id(e);
  a.serial = e.serial;
  a.description = e.description;
  a.handle = ours ? ours->handle : 0;
  return a;
}

ft_status FtdiBackend::open(int32_t index, ft_handle_t& handle) {
  handle = 0;
  if (listed_.empty()) listed_ = scan();
  if (index < 0 || static_cast<size_t>(index) >= listed_.size()) return ft::device_not_found;
  const Entry want = listed_[index];
  if (link_at(want)) return ft::device_not_opened;  // this process holds it already

  auto l = std::make_unique<Link>();
  l->ctx = ftdi_new();
  if (!l->ctx) return ft::insufficient_resources;
  // The adapter is looked up again in the new context: libusb devices belong to one context.
  ftdi_device_list* devs = nullptr;
  libusb_device* found = nullptr;
  if (ftdi_usb_find_all(l->ctx, &devs, 0, 0) >= 0) {
    for (ftdi_device_list* d = devs; d && !found; d = d->next)
      if (same_place(describe(d->dev), want)) found = d->dev;
  }
  int r = found ? ftdi_usb_open_dev(l->ctx, found) : -100;
  ftdi_list_free(&devs);
  if (r < 0) {
    ftdi_free(l->ctx);
    l->ctx = nullptr;
    return found ? ft::device_not_opened : ft::device_not_found;  // busy, no access, gone
  }
  l->place = want;
  l->handle = next_handle_++;
  if (next_handle_ == 250) ++next_handle_;
  handle = l->handle;
  links_.push_back(std::move(l));
  return ft::ok;
}

ft_status FtdiBackend::close(ft_handle_t handle) {
  for (auto it = links_.begin(); it != links_.end(); ++it) {
    if ((*it)->handle == handle) {
      links_.erase(it);
      return ft::ok;
    }
  }
  return ft::invalid_handle;
}

ft_status FtdiBackend::fill(Link& l, size_t want, int wait_ms) {
  if (l.tail == l.buf.size() && l.head > 0) {
    std::memmove(l.buf.data(), l.buf.data() + l.head, l.queued());
    l.tail -= l.head;
    l.head = 0;
  }
  const size_t room = std::min(l.buf.size() - l.tail, want);
  if (room == 0) return ft::ok;
  // The chip answers every latency period, with status bytes only when it has no data; a USB
  // timeout shorter than that could cancel a transfer that is just bringing data.
  l.ctx->usb_read_timeout = std::max(wait_ms, static_cast<int>(l.latency_ms) + 2);
  const int r = ftdi_read_data(l.ctx, l.buf.data() + l.tail, static_cast<int>(room));
  if (r == LIBUSB_ERROR_TIMEOUT) return ft::ok;  // nothing came in time
  if (r < 0) return ft::io_error;
  l.tail += static_cast<size_t>(r);
  return ft::ok;
}

ft_status FtdiBackend::read(ft_handle_t handle, uint8_t* buffer, uint32_t n, uint32_t& got) {
  got = 0;
  Link* l = link(handle);
  if (!l) return ft::invalid_handle;
  if (buffer == nullptr && n > 0) return ft::invalid_parameter;
  ClockSource& clock = clock_source();
  const int64_t deadline = clock.now_ns() + static_cast<int64_t>(l->read_timeout_ms) * 1'000'000;
  for (;;) {
    const size_t take = std::min<size_t>(l->queued(), n - got);
    std::memcpy(buffer + got, l->buf.data() + l->head, take);
    l->head += take;
    got += static_cast<uint32_t>(take);
    if (l->head == l->tail) l->clear();
    const int64_t left_ns = deadline - clock.now_ns();
    if (got == n || left_ns <= 0) return ft::ok;
    // Each turn waits for the chip's next packet, at most about the rest of the timeout.
    const int wait_ms = static_cast<int>(std::min<int64_t>(left_ns / 1'000'000 + 1, 1000));
    const ft_status s = fill(*l, n - got, wait_ms);
    if (s != ft::ok) return s;
    if (l->queued() == 0) clock.sleep_ns(std::min<int64_t>(left_ns, 200'000));
  }
}

ft_status FtdiBackend::write(ft_handle_t handle, const uint8_t* buffer, uint32_t n,
                             uint32_t& written) {
  written = 0;
  Link* l = link(handle);
  if (!l) return ft::invalid_handle;
  if (n == 0) return ft::ok;
  if (buffer == nullptr) return ft::invalid_parameter;
  l->ctx->usb_write_timeout = std::max<int>(static_cast<int>(l->write_timeout_ms), 1);
  const int r = ftdi_write_data(l->ctx, buffer, static_cast<int>(n));
  if (r < 0) return ft::io_error;
  written = static_cast<uint32_t>(r);
  return ft::ok;
}

ft_status FtdiBackend::reset_device(ft_handle_t handle) {
  Link* l = link(handle);
  if (!l) return ft::invalid_handle;
  l->clear();
  return ftdi_usb_reset(l->ctx) < 0 ? ft::io_error : ft::ok;
}

ft_status FtdiBackend::purge(ft_handle_t handle, uint32_t mask) {
  Link* l = link(handle);
  if (!l) return ft::invalid_handle;
  if ((mask & (ft::purge_rx | ft::purge_tx)) == 0) return ft::invalid_parameter;
  if (mask & ft::purge_rx) {
    l->clear();
    if (ftdi_tciflush(l->ctx) < 0) return ft::io_error;
  }
  if ((mask & ft::purge_tx) && ftdi_tcoflush(l->ctx) < 0) return ft::io_error;
  return ft::ok;
}

ft_status FtdiBackend::set_timeouts(ft_handle_t handle, uint32_t read_ms, uint32_t write_ms) {
  Link* l = link(handle);
  if (!l) return ft::invalid_handle;
  l->read_timeout_ms = read_ms;
  l->write_timeout_ms = write_ms;
  return ft::ok;
}

ft_status FtdiBackend::get_status(ft_handle_t handle, uint32_t& rx_queue, uint32_t& tx_queue,
                                  uint32_t& event_status) {
  Link* l = link(handle);
  if (!l) return ft::invalid_handle;
  const ft_status s = fill(*l, own_buffer_bytes, 0);
  if (s != ft::ok) return s;
  rx_queue = static_cast<uint32_t>(l->queued());
  tx_queue = 0;  // libftdi writes synchronously: nothing waits on our side
  event_status = 0;
  return ft::ok;
}

ft_status FtdiBackend::get_driver_version(ft_handle_t handle, uint32_t& version) {
  if (!link(handle)) return ft::invalid_handle;
  const ftdi_version_info v = ftdi_get_library_version();
  version = (static_cast<uint32_t>(v.major & 0xFF) << 16) |
            (static_cast<uint32_t>(v.minor & 0xFF) << 8) | static_cast<uint32_t>(v.micro & 0xFF);
  return ft::ok;
}

ft_status FtdiBackend::set_latency_timer(ft_handle_t handle, uint8_t ms) {
  Link* l = link(handle);
  if (!l) return ft::invalid_handle;
  if (ms < 1) return ft::invalid_parameter;
  if (ftdi_set_latency_timer(l->ctx, ms) < 0) return ft::io_error;
  l->latency_ms = ms;
  return ft::ok;
}

ft_status FtdiBackend::set_usb_parameters(ft_handle_t handle, uint32_t in_size, uint32_t out_size) {
  Link* l = link(handle);
  if (!l) return ft::invalid_handle;
  auto valid = [](uint32_t s) { return s >= 64 && s <= 65536 && s % 64 == 0; };
  if (!valid(in_size) || (out_size != 0 && !valid(out_size))) return ft::invalid_parameter;
  if (ftdi_read_data_set_chunksize(l->ctx, in_size) < 0) return ft::io_error;
  if (out_size != 0 && ftdi_write_data_set_chunksize(l->ctx, out_size) < 0) return ft::io_error;
  return ft::ok;
}

ft_status FtdiBackend::reload(uint16_t, uint16_t) {
  return ft::ok;
}

ft_status FtdiBackend::rescan() {
  return ft::ok;
}

}  // namespace orv
