#pragma once

namespace App {

// Fills every lower folder's hooks with the services above it. The program does
// it once, before the start-up table; a hook looks its service up when called,
// so it answers as if the service had nothing to offer while it does not exist.
void fillHooks();

}  // namespace App
