// orvanta-usbcheck: lists the FTDI adapters, runs the device's connection test and sample-rate
// measurement and reads a few blocks, printing what the program would see. For setting up a
// lab machine (udev rule, adapter identity) without starting the measuring program.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "analysis/rounding.h"
#include "device/decode.h"
#include "device/emulator/emulated_signal.h"
#include "device/usb/d2xx.h"
#include "device/usb/usb_link.h"
#include "device/usb_backend.h"
#include "orvanta_version.h"
#include "run/transfer_control.h"
#include "shell/ui.h"

namespace {

class PrintNotifier : public orv::Notifier {
 public:
  void message_box(orv::MsgIcon, const std::string& text) override {
    std::printf("[message] %s\n", printable(text).c_str());
  }
  orv::Answer ask_yes_no_retry(const std::string&) override { return orv::Answer::no; }
  static std::string printable(std::string s) {
    for (char& c : s)
      if (c == '\r') c = '\n';
    return s;
  }
};

void usage() {
  std::puts(
      "usage: orvanta-usbcheck [--backend libftdi|emulator] [--fault NAME] [--rate HZ]\n"
      "                        [--recording FILE] [--blocks N]\n"
      "Checks the measuring device's USB adapter: lists the adapters, runs the connection test\n"
      "and the sample-rate measurement and reads a few blocks.\n"
      "  -h, --help   show this text and exit\n"
      "  --version    show the version and exit\n"
      "  --backend    adapter backend (default libftdi)\n"
      "  --fault      emulator fault: none wrong_echo short_reply status_timeout\n"
      "               all_zero_block constant_block suspicious_records no_adapter\n"
      "               foreign_adapter opened_elsewhere stops_answering stale_handle\n"
      "  --rate       emulated sample rate in Hz (default 25000)\n"
      "  --recording  recording the emulated device sends (default: simul.floraw)\n"
      "  --blocks     blocks to read after the checks (default 10)\n"
      "Exit status: 0 when every check passed, 1 when a check failed or no adapter was found,\n"
      "2 for bad options.");
}

int bad_option(const std::string& what) {
  std::fprintf(stderr, "orvanta-usbcheck: %s (see --help)\n", what.c_str());
  return 2;
}

// A whole number in lo..hi, the whole text used; false otherwise.
bool whole_number(const char* text, long lo, long hi, int& out) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || v < lo || v > hi) return false;
  out = static_cast<int>(v);
  return true;
}

// A status as the data-transfer dialog words it.
std::string status_text(orv::UsbLink& usb, int32_t status) {
  std::string text = orv::block_status_text(status);
  if (text.empty()) text = usb.error_text(status);
  return PrintNotifier::printable(text);
}

}  // namespace

int main(int argc, char** argv) {
  std::string backend = orv::usb_backend_libftdi;
  orv::EmulatorConfig emu;
  int blocks = 10;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool has_value = i + 1 < argc;
    if (a == "--help" || a == "-h") {
      usage();
      return 0;
    }
    if (a == "--version") {
      std::printf("orvanta-usbcheck %s\n", ORVANTA_PRODUCT_VERSION);
      return 0;
    }
    const bool takes_value = a == "--backend" || a == "--fault" || a == "--rate" ||
                             a == "--recording" || a == "--blocks";
    if (takes_value && !has_value) return bad_option(a + " needs a value");
    if (a == "--backend") {
      backend = argv[++i];
      if (backend != orv::usb_backend_libftdi && !orv::is_emulator_backend(backend))
        return bad_option("--backend must be libftdi or emulator, not \"" + backend + "\"");
    } else if (a == "--fault") {
      if (!orv::parse_emulator_fault(argv[++i], emu.fault)) {
        return bad_option(std::string("unknown fault \"") + argv[i] + "\"");
      }
    } else if (a == "--rate") {
      if (!whole_number(argv[++i], 1, 1000000, emu.sample_rate_hz)) {
        std::fprintf(stderr, "--rate needs a whole number of Hz in 1..1000000, not \"%s\"\n",
                     argv[i]);
        return 2;
      }
    } else if (a == "--recording") {
      emu.recording_path = argv[++i];
    } else if (a == "--blocks") {
      if (!whole_number(argv[++i], 0, 1000000, blocks)) {
        std::fprintf(stderr, "--blocks needs a whole number in 0..1000000, not \"%s\"\n", argv[i]);
        return 2;
      }
    } else {
      return bad_option("unknown option \"" + a + "\"");
    }
  }
  if (!emu.recording_path.empty()) {
    std::FILE* f = std::fopen(emu.recording_path.c_str(), "rb");
    if (!f) {
      std::fprintf(stderr, "orvanta-usbcheck: cannot open the recording \"%s\": %s\n",
                   emu.recording_path.c_str(), std::strerror(errno));
      return 1;
    }
    std::fclose(f);
  }

  PrintNotifier notifier;
  auto usb_backend = orv::make_usb_backend(backend, emu);
  auto usb = std::make_unique<orv::UsbLink>(*usb_backend, notifier);
  usb->silent_rescan = false;
  std::printf("backend: %s\n", orv::is_emulator_backend(backend) ? "emulator" : "libftdi");
  if (orv::is_emulator_backend(backend)) {
    // A recording that cannot be read makes the emulated device send a synthetic signal.
    const std::string sent = orv::emulator_recording(emu.recording_path, emu.use_synthetic);
    std::FILE* f = sent.empty() ? nullptr : std::fopen(sent.c_str(), "rb");
    std::printf("emulated device sends: %s\n", f ? sent.c_str() : "a synthetic signal");
    if (f) std::fclose(f);
  }

  usb->get_list();
  std::printf("adapters: %u\n", usb->dev_count);
  for (uint32_t i = 0; i < usb->dev_count && i < usb->dev_list.size(); ++i) {
    const auto& n = usb->dev_list[i];
    std::printf("  %u: serial \"%s\" description \"%s\" id %08X loc %08X flags %u type %u\n", i,
                orv::node_serial(n).c_str(), orv::node_description(n).c_str(), n.ID, n.LocId,
                n.Flags, n.Type);
  }

  if (usb->dev_count == 0) {
    std::printf(
        "no adapter found: is the device plugged in and switched on? (see the udev note in\n"
        "/usr/share/doc/orvanta/udev-README.md for access rights)\n");
    return 1;
  }

  const int32_t test = usb->test_connection();
  std::printf("connection test: %d %s\n", test,
              test == 0 ? "(good)" : status_text(*usb, test).c_str());
  std::printf("adapter: %s\n", PrintNotifier::printable(usb->adapter_text()).c_str());
  if (test != 0) return 1;

  const float rate = usb->measure_rate(2);
  int64_t m = orv::round_even(rate);
  for (int32_t r : {6250, 12500, 25000, 50000})
    if (orv::round_even(static_cast<double>(m) / r) == 1) m = r;
  std::printf("sample rate: measured %.0f Hz, standard rate %lld Hz\n", rate,
              static_cast<long long>(m));

  auto block = std::make_unique<orv::ChannelBlock>();
  usb->resync(1024);
  int failed = 0;
  for (int b = 0; b < blocks; ++b) {
    const int32_t s = usb->read_block(1024, *block);
    if (s != 0) {
      ++failed;
      std::printf("block %d: %d %s\n", b, s, status_text(*usb, s).c_str());
      if (s == orv::link_invalid_handle)
        usb = std::make_unique<orv::UsbLink>(*usb_backend, notifier);
    }
  }
  usb->stop();
  usb->close();
  std::printf("blocks: %d requested, %d good, %d failed; last block ch1..4[0] = %d %d %d %d\n",
              blocks, blocks - failed, failed, block->ch(1)[0], block->ch(2)[0], block->ch(3)[0],
              block->ch(4)[0]);
  std::printf("%s\n", PrintNotifier::printable(usb->adapter_info_text("orvanta-usbcheck")).c_str());
  if (failed) {
    std::printf("result: %d of %d blocks failed\n", failed, blocks);
    return 1;
  }
  std::printf("result: good\n");
  return 0;
}
