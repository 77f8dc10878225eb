#pragma once
// The data path as the run loop sees it: the data-transfer dialog's logic implements this for
// the parallel port and USB links; tests fake it.
#include <cstdint>

#include "device/channel_block.h"

namespace orv {

class Transport {
 public:
  virtual ~Transport() = default;
  // Tests the selected link; sets the measurement state's simulation flag when no device
  // answers. True when the device answered.
  virtual bool connection_check() = 0;
  // Prepares the link to deliver blocks of count records; closes any transfer-error message.
  virtual void start_streaming(int32_t count) = 0;
  // Fills samples 0..count-1 of each channel (all zero on a failure). 0 = good, else a status.
  virtual int32_t read_block(int32_t count, ChannelBlock& dest) = 0;
  // The device stops sending; the transfer message is closed.
  virtual void stop_streaming() = 0;
  // Re-creates the connection (after link_invalid_handle).
  virtual void reset_transport() = 0;
  // Closes the "data transfer error" message window if it is open.
  virtual void close_transfer_message() = 0;
};

}  // namespace orv
