#include "app/program.h"
#include "platform/system.h"

int main(int argc, char** argv) {
  ledgerix::platform::SettleLargeAllocations();
  return ledgerix::Uruchom(ledgerix::platform::CommandLineParameters(argc, argv));
}
