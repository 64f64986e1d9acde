#pragma once
// How the program ends when the system asks it to (SIGTERM, SIGINT): as its exit key does.

// Closes every window, so a running test stops its motors and its connections, and ends
// the event loop, nested ones included; main then releases the instance lock.
void chiudiProgramma();
