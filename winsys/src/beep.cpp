// The beep: the driver's bell, and a count of them that a test can read.
#include "seam.h"
#include "wm.h"

#include <winsys/classic.h>

namespace ws {
namespace {

struct BeepState {
    int rung = 0;
};

constinit Immortal<BeepState> state;

void beep_reset() {
    state.value = BeepState{};
}
const ResetStep registered{Part::Beep, beep_reset};

} // namespace

int beeps_rung() {
    return state.value.rung;
}

} // namespace ws

using namespace ws;

// Headless has no bell: the beep is only counted.
void MessageBeep(UINT type) {
    WS_OWNER_ONLY();
    ++state.value.rung;
    driver_bell(type);
}
