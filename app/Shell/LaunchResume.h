#pragma once

// At launch, with a sign-in token stored: uploads an earlier run left unfinished are carried on in the
// background, and their projects' share records brought up to date. Signed out (or a keyring that cannot be
// read) it does nothing and says nothing.

namespace App::LaunchResume {

// Returns at once; the keyring read and the uploads run without blocking the main thread, and nobody waits.
void run();

} // namespace App::LaunchResume
