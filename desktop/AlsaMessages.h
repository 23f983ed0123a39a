#pragma once

// ALSA, which SDL opens for sound, prints its own lines on standard error when there is no sound
// card (eight of them, naming its configuration files). They go to the debug log instead; the
// host says in one line of its own that it plays without sound.
namespace AlsaMessages {
void sendToLog();
} // namespace AlsaMessages
