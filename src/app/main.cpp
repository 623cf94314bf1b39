#include "app/program.h"
#include "platform/system.h"

int main(int argc, char** argv) {
  return ledgerix::Uruchom(ledgerix::platform::CommandLineParameters(argc, argv));
}
