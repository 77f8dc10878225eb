#pragma once
// The identity texts that mark Orvanta's own USB adapter. An adapter is accepted when one of
// them occurs (case-insensitively) in its serial number or description, so a lab programs one
// of them into the adapter's EEPROM (for example description "Orvanta Doppler").
namespace orv {

// Added by the device protocol layer (four characters).
inline constexpr const char protocol_identity[] = "ORVA";
// The adapter layer's own identity (eight characters).
inline constexpr const char adapter_identity[] = "ORVUSBFL";

static_assert(sizeof(protocol_identity) == 4 + 1);
static_assert(sizeof(adapter_identity) == 8 + 1);

// What the emulated adapter reports, so that it is recognised like a programmed one.
inline constexpr const char emulated_serial[] = "ORVUSBFL0001";
inline constexpr const char emulated_description[] = "Orvanta Doppler (emulated)";

}  // namespace orv
