#include "app/program.h"
#include "platform/system.h"

// The program a system package installs is built with LEDGERIX_LOG_IN_USER_STATE: its own
// directory is the system's, so its run log goes to the user's state directory instead.
#ifdef LEDGERIX_LOG_IN_USER_STATE
constexpr ledgerix::LogPlace kLogPlace = ledgerix::LogPlace::kUserState;
#else
constexpr ledgerix::LogPlace kLogPlace = ledgerix::LogPlace::kBesideExecutable;
#endif

int main(int argc, char** argv) {
  ledgerix::platform::SettleLargeAllocations();
  return ledgerix::Uruchom(ledgerix::platform::CommandLineParameters(argc, argv), kLogPlace);
}
