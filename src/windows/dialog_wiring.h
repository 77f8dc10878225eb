#pragma once
// The program's device link and dialogs as the start-up form plugs them in: the data path
// (backends chosen at start-up, the transfer control on them), the two parameter dialogs, the
// data-transfer dialog and the about box, connected to the main window's hooks.
#include <memory>

#include "run/transport.h"

namespace orv {

class D2xxBackend;
class PortKit;
class Tdef;
class TransferControl;
struct StartupOptions;

// The transfer control together with the backends it runs on (owned for the whole run).
class DeviceLink final : public Transport {
 public:
  explicit DeviceLink(Tdef& def);
  ~DeviceLink() override;

  TransferControl& control() { return *control_; }

  bool connection_check() override;
  void start_streaming(int32_t count) override;
  int32_t read_block(int32_t count, ChannelBlock& dest) override;
  void stop_streaming() override;
  void reset_transport() override;
  void close_transfer_message() override;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
  std::unique_ptr<TransferControl> control_;
};

std::unique_ptr<Transport> make_device_link(Tdef& def);
// Start-up step 6: the Doppler dialog, the data-transfer dialog, the measurement dialog.
void create_dialogs(Tdef& def);
// After the main window exists: its dialog hooks, the value refresh, the expert switch.
void connect_dialogs(Tdef& def);
// Start-up step 10: the data-transfer dialog's initialisation with the connection check.
bool init_transfer_dialog(Tdef& def);
// Start-up step 17: adapter rescans show their message from now on.
void transfer_dialog_checked(Tdef& def);

// Installs all of the above into the start-up options.
void install_dialogs(StartupOptions& options);

}  // namespace orv
