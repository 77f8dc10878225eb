#pragma once
// The port-access kit behind the parallel-port link: driver configuration, creation,
// connection and acquisition of a port device, register input and output, and queued block
// input. One call per kit operation; results are the kit's (non-zero = success).
// Backends: Linux ppdev (real ports) and an emulated EPP interface with the device's FIFO.
#include <cstdint>
#include <string>

namespace orv {

using HwDevice = int32_t;  // 0 = none
using HwQueue = int32_t;   // 0 = none

// Register offsets in the port's first range, and the ECR in the second.
constexpr int32_t lpt_reg_data = 0;
constexpr int32_t lpt_reg_status = 1;
constexpr int32_t lpt_reg_control = 2;
constexpr int32_t lpt_reg_epp_data = 4;
constexpr int32_t lpt_ecr_range = 1;
constexpr int32_t lpt_reg_ecr = 2;

class PortKit {
 public:
  virtual ~PortKit() = default;

  // Driver installation and configuration.
  virtual int32_t HwCopyDriver() = 0;
  virtual int32_t HwConfigureDriver() = 0;
  virtual int32_t HwIsDriverConfigured() = 0;
  // Bit 0 of flags is set when the port configuration is in effect.
  virtual int32_t HwConfigureParPort(int32_t port_index, int32_t enable, uint32_t& flags) = 0;

  // Devices.
  virtual HwDevice HwNewDevice() = 0;
  virtual int32_t HwConnectParPort(HwDevice device, int32_t port_index) = 0;
  virtual int32_t HwAcquireParPort(HwDevice device) = 0;
  virtual int32_t HwReleaseParPort(HwDevice device) = 0;
  virtual void HwDisconnectDevice(HwDevice device) = 0;
  virtual void HwDeleteDevice(HwDevice device) = 0;
  // An extension block the caller frees with HwFreeExtension; none here by default.
  virtual void* HwGetExtension(HwDevice) { return nullptr; }
  virtual void HwFreeExtension(void*) {}

  // Registers.
  virtual uint8_t HwInp(HwDevice device, int32_t offset) = 0;
  virtual void HwOutp(HwDevice device, int32_t offset, uint8_t value) = 0;
  virtual uint8_t HwInpByte(HwDevice device, int32_t range, int32_t offset) = 0;
  virtual void HwOutpByte(HwDevice device, int32_t range, int32_t offset, uint8_t value) = 0;

  // Queued operations: a queue collects register writes and one buffer input, runs at
  // HwExecute and keeps the bytes read until it is deleted.
  virtual HwQueue HwAllocateOpQueue(int32_t flags, int32_t entries, int32_t buffer_bytes) = 0;
  virtual void HwQueueOutp(HwQueue queue, int32_t offset, uint8_t value) = 0;
  virtual void HwQueueBufInp(HwQueue queue, int32_t offset) = 0;
  virtual void HwQueueLoopBack(HwQueue queue) = 0;
  virtual int32_t HwExecute(HwDevice device, HwQueue queue) = 0;
  virtual const uint8_t* HwGetQueueBuffer(HwQueue queue) = 0;
  virtual void HwDeleteOpQueue(HwQueue queue) = 0;

  virtual void HwStopDevice(const std::string& service) = 0;

  // Backend advice for the user on the last configuration failure ("" = none), such as a
  // missing group membership. Appended to the port texts.
  virtual std::string configuration_hint() const { return {}; }
  virtual void clear_configuration_hint() {}
};

}  // namespace orv
