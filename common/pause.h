#pragma once

#include <functional>

namespace tplus {

// The fixed pauses of the programs block the thread that makes them, as they
// are part of the behaviour. Tests install a recording or shortened pause.
void pause(int milliseconds);

using PauseFunction = std::function<void(int milliseconds)>;
void setPauseFunction(PauseFunction function); // empty restores the real sleep
void realPause(int milliseconds);
// The program is ending: from now on real pauses return at once, so that a
// termination signal is not held up by them.
void endPauses();

} // namespace tplus
