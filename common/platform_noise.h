#pragma once

namespace tplus {

// The offscreen and minimal platforms note every window feature they lack
// ("This plugin does not support propagateSizeHints()") and a headless run
// notes the missing XDG_RUNTIME_DIR; neither says anything to an operator.
// Drops those lines and hands every other message on. Call before the
// application object.
void hidePlatformNoise();

} // namespace tplus
