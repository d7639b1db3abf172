#pragma once

#include <QString>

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

// For benchmarks, tests and demos only: the real sleeps (and the analyzer's
// wait before its pass) last the nominal time multiplied by this factor;
// "0" skips them. An installed pause function still sees the nominal time.
inline const char* const kPauseScaleVariable = "TPLUS_PAUSE_SCALE";
// milliseconds scaled by the factor text; an empty, negative or unreadable
// factor leaves them as they are.
int scaledPause(int milliseconds, const QString& factor);
// The same with the factor of the environment.
int scaledPause(int milliseconds);

} // namespace tplus
