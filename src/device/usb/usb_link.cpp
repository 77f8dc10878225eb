#include "device/usb/usb_link.h"

#include <cmath>
#include <cstring>

#include "device/decode.h"
#include "device/usb/identity.h"
#include "shell/ui.h"

namespace orv {

UsbLink::UsbLink(D2xxBackend& backend, Notifier& notifier, EventPump* pump, TransientNotice* notice)
    : UsbAdapter(backend, pump, notice),
      block_reply_len(cmd_connect * 256 + block_offset),
      notifier_(notifier) {
  set_identities(protocol_identity);
}

UsbLink::~UsbLink() = default;

int32_t UsbLink::connect() {
  link_status = 0;
  if (!is_open) {
    open();
    // The adapter settles (the user interface is frozen). Without an adapter of ours there is
    // nothing to settle (a start without the device goes on at once); an adapter that would
    // not open is waited for, which also paces the retries of a measurement.
    if (usb_status != usb_no_adapter && usb_status != usb_wrong_adapter)
      busy_delay_us(nullptr, 500000.0f);
  }
  link_status = usb_status == 0 ? 0 : usb_status + link_open_base;
  transact(cmd_connect, 1);
  return link_status;
}

uint32_t UsbLink::transact(uint8_t cmd, uint32_t n) {
  if (link_status != 0) return 0;
  std::memset(rxbuf.data(), 0, 5);
  get_queue_status();
  if (rx_queue > 0) purge_rx();
  if (tx_queue > 0) purge_tx();
  txbuf[0] = cmd;
  write_bytes(1);
  const uint32_t got = read_bytes(n);
  if (got != n) link_status = link_short_reply;
  if (rxbuf[0] != cmd) link_status = link_wrong_echo;
  return got;
}

void UsbLink::decode_block(int32_t count, ChannelBlock& destination) {
  if (rxbuf[1] & status_mc_timeout) link_status = link_mc_timeout;
  if (link_status == 0)
    link_status = decode(block_offset, count, rxbuf.data(), rxbuf.size(), destination);
  if (link_status != 0) destination.clear();
}

int32_t UsbLink::read_block(int32_t count, ChannelBlock& destination) {
  link_status = 0;
  const uint32_t got = transact(cmd_block, static_cast<uint32_t>(block_reply_len));
  if (got != static_cast<uint32_t>(block_reply_len) || link_status != 0) resync(count);
  decode_block(count, destination);
  return link_status;
}

void UsbLink::resync(int32_t count) {
  connect();
  if (link_status != 0) open();
  get_queue_status();
  if (last_status != 0) {
    close();
    open();
    get_queue_status();
  }
  transact(cmd_block, static_cast<uint32_t>(block_reply_len));
  decode_block(count, scratch);
  purge_tx();
  purge_rx();
}

void UsbLink::stop() {
  const int32_t kept = link_status;
  if (is_open) {
    link_status = 0;
    transact(cmd_halt, 1);
    transact(cmd_status, 2);
  }
  link_status = kept;
}

int32_t UsbLink::test_connection() {
  connect();
  transact(cmd_status, 2);
  if (link_status == 0) {
    resync(blocklen);
    if (link_status == 0) read_block(blocklen, scratch);
  }
  stop();
  const int32_t result = link_status;
  close();
  return result;
}

float UsbLink::measure_rate(int32_t v) {
  connect();
  rate_clock.start(0);
  transact(cmd_status, 2);
  resync(blocklen);
  t_start_us = rate_clock.elapsed_us();
  if (link_status == 0) read_block(blocklen, scratch);
  t_end_us = rate_clock.elapsed_us();
  float rate = 0;
  if (link_status != 0) {
    notifier_.message_box(MsgIcon::error,
                          "error during sample rate measure\r" + error_text(link_status));
  } else {
    const double dt = std::fabs(t_end_us - t_start_us) / 1000 / 1000;
    if (dt > 0 && v != 0) rate = static_cast<float>(block_reply_len / dt / (2.0 * v));
  }
  stop();
  close();
  return rate;
}

std::string UsbLink::error_text(int32_t code) {
  std::string prefix;
  std::string body;
  if (code < link_wrong_echo) {
    prefix = "USB-" + std::to_string(code - link_open_base) + ": ";
    body = UsbAdapter::error_text(code - link_open_base);
  } else {
    prefix = "USB-" + std::to_string(code) + ": ";
  }
  switch (code) {
    case link_open_ok:
      body = "is OK";
      break;
    case link_invalid_handle:
      body = "Cannot identify USB adapter\rplease, disconnent and then reconnect the USB cable";
      break;
    case link_adapter_not_found:
      body = "Adapter not found";
      break;
    case link_wrong_echo:
      body = "Adapter connected? Device off?\r(MC wrong respond)";
      break;
    case link_short_reply:
      body = "Adapter connected? Device off?\r(MC wrong byte number)";
      break;
    case link_mc_timeout:
      body = "Adapter connected? Device off?\r(MC timeout)";
      break;
    default:
      break;
  }
  if (code != link_open_ok && !identity_in_serial()) body = "wrong adapter?\r" + body;
  return prefix + body;
}

}  // namespace orv
